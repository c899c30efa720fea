/* Writes an N-line workbook in the template's layout for the import benchmark.
 *   make_bench_workbook realistic|worst N OUT.xlsx
 * Four fifths of the lines go to "GPM312 L", the rest to "GPM312 U".
 * realistic: a pool of N/10 payees (at most 20,000), each with a fixed name, identifier
 *            and one to three fixed amount-column/code pairs, so equal lines merge.
 * worst:     every line a new payee. Amounts carry up to 4 decimals; codes are numbers. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xlsxwriter.h>

static const char* first_names[] = {"Jonas",   "Ona",      "Petras",  "Rūta",   "Mindaugas", "Gintarė",  "Tomas",
                                    "Aušra",   "Kęstutis", "Lina",    "Darius", "Eglė",      "Žydrūnas", "Vaida",
                                    "Andrius", "Jūratė",   "Saulius", "Ieva",   "Vytautas",  "Daiva"};
static const char* last_names[] = {"Petraitis",    "Kazlauskienė", "Jankauskas", "Stankevičius", "Žukauskas",
                                   "Paulauskienė", "Butkus",       "Urbonaitė",  "Navickas",     "Vasiliauskas",
                                   "Šimkus",       "Balčiūnienė",  "Grigas",     "Mažeika",      "Černiauskas",
                                   "Rimkutė",      "Lukoševičius", "Bružas",     "Kavaliauskas", "Ūselis"};
static const double codes[] = {1, 2, 3, 8, 13, 16, 30, 31, 102};

static uint64_t state = 0x9E3779B97F4A7C15ull;
static uint64_t next_random(void)
{
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

struct payee {
    char name[64];
    char id[16];
    int pairs;
    int amount_case[3]; /* 0..3: which of the four amount columns */
    double code[3];
};

static void make_payee(struct payee* p, uint64_t index)
{
    snprintf(p->name, sizeof p->name, "%s %s %llu", first_names[index % 20], last_names[(index / 20) % 20],
             (unsigned long long)(index / 400));
    snprintf(p->id, sizeof p->id, "%d%010llu", 3 + (int)(index % 2), (unsigned long long)(1000000000ull + index * 37));
    p->pairs = 1 + (int)(next_random() % 3);
    for (int i = 0; i < p->pairs; ++i) {
        p->amount_case[i] = (int)(next_random() % 4);
        p->code[i] = codes[next_random() % (sizeof codes / sizeof codes[0])];
    }
}

static void write_header(lxw_worksheet* sheet, const char* title, int last_column)
{
    worksheet_write_string(sheet, 0, 1, title, NULL);
    for (int c = 1; c <= last_column; ++c)
        worksheet_write_number(sheet, 4, (lxw_col_t)(c - 1), c, NULL);
}

/* One data line; `annex` shifts the columns to the U layout and fills its extra texts. */
static void write_line(lxw_worksheet* sheet, lxw_row_t row, const struct payee* p, int pair, int annex)
{
    const int shift = annex ? 5 : 0;
    worksheet_write_string(sheet, row, 1, p->name, NULL);
    if (annex) {
        worksheet_write_string(sheet, row, 2, "LV", NULL);
        worksheet_write_string(sheet, row, 3, "Brīvības iela 21, Rīga", NULL);
    }
    worksheet_write_string(sheet, row, (lxw_col_t)(2 + shift + (p->id[10] % 2)), p->id, NULL);
    const int amount_column = 8 + shift + 2 * p->amount_case[pair];
    const double amount = (double)(next_random() % 50000000 + 1) / 10000.0;
    worksheet_write_number(sheet, row, (lxw_col_t)(amount_column - 1), amount, NULL);
    worksheet_write_number(sheet, row, (lxw_col_t)amount_column, p->code[pair], NULL);
    const double rate = p->code[pair] == 1 ? 20 : 15;
    worksheet_write_number(sheet, row, (lxw_col_t)(15 + shift), rate, NULL);
    worksheet_write_number(sheet, row, (lxw_col_t)(16 + shift), (double)(long long)(amount * rate + 0.5) / 100.0, NULL);
}

int main(int argc, char** argv)
{
    if (argc != 4 || (strcmp(argv[1], "realistic") != 0 && strcmp(argv[1], "worst") != 0)) {
        fprintf(stderr, "usage: make_bench_workbook realistic|worst N OUT.xlsx\n");
        return 2;
    }
    const int worst = strcmp(argv[1], "worst") == 0;
    const uint64_t lines = strtoull(argv[2], NULL, 10);
    const uint64_t lines_l = lines * 4 / 5;
    uint64_t pool_size = lines / 10;
    if (pool_size > 20000)
        pool_size = 20000;
    if (pool_size == 0)
        pool_size = 1;
    struct payee* pool = calloc(worst ? 1 : pool_size, sizeof *pool);
    if (!worst)
        for (uint64_t i = 0; i < pool_size; ++i)
            make_payee(&pool[i], i);

    lxw_workbook_options options = {.constant_memory = LXW_TRUE, .tmpdir = NULL, .use_zip64 = LXW_TRUE};
    lxw_workbook* book = workbook_new_opt(argv[3], &options);
    lxw_worksheet* sheets[2] = {workbook_add_worksheet(book, "GPM312 L"), workbook_add_worksheet(book, "GPM312 U")};
    write_header(sheets[0], "GPM312 L", 17);
    write_header(sheets[1], "GPM312 U", 22);
    for (uint64_t i = 0; i < lines; ++i) {
        const int annex = i >= lines_l;
        const lxw_row_t row = (lxw_row_t)(5 + (annex ? i - lines_l : i));
        struct payee fresh;
        const struct payee* p;
        if (worst) {
            make_payee(&fresh, pool_size + i);
            p = &fresh;
        } else {
            /* the payees of the two sheets are apart, so both merge about five to one */
            const uint64_t first_u = pool_size * 4 / 5;
            const uint64_t pick = next_random();
            if (annex && first_u < pool_size)
                p = &pool[first_u + pick % (pool_size - first_u)];
            else
                p = &pool[pick % (first_u ? first_u : pool_size)];
        }
        write_line(sheets[annex], row, p, (int)(next_random() % (uint64_t)p->pairs), annex);
    }
    free(pool);
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        fprintf(stderr, "cannot write %s: %s\n", argv[3], lxw_strerror(result));
        return 1;
    }
    return 0;
}
