/*
 * Holds rows as packed texts with a parallel list of cents, and sums equal rows together. A row's
 * key texts are hashed and looked up in index_, then compared text by text; the row found takes
 * the sums, and otherwise the caller may append. An amount lives in one of two places: when its
 * entry in cents_ is not kNoCents that number counts, whatever text the slot still has. Held cents
 * are written with separator_, so calls that bring a format go through UseSeparator before they
 * store cents. rows_ and cents_ stay equally long, one entry a row.
 */
#include "declaration/row.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "declaration/amount.h"
#include "declaration/annex.h"
#include "declaration/error.h"

namespace somvara {
namespace {

std::string_view TextOf(const PackedRows::Texts& texts, Slot slot) { return texts[SlotIndex(slot)]; }

// The views point into the strings of `row`, which must outlive them.
PackedRows::Texts ViewsOf(const TEilute& row)
{
    PackedRows::Texts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = row.slots[i];
    return texts;
}

std::uint64_t Mix(std::uint64_t hash, std::uint64_t word)
{
    // The multiplication carries differences upward only, so the shift brings high bits back down
    // for the next word.
    hash = (hash ^ word) * 0x9e3779b97f4a7c15ULL;
    return hash ^ (hash >> 29);
}

std::uint64_t Load64(const char* at)
{
    std::uint64_t word = 0;
    // Copied because a text may start at any address, where a direct 64-bit read is not allowed.
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Widened to 64 bits so that KeyHash can shift the second half up by 32.
std::uint64_t Load32(const char* at)
{
    std::uint32_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// One pass over the key's texts, eight bytes at a time, each text led by its length: the
// hash only has to be equal for equal keys and spread the others, and it is worked out
// for every line read. A text's last word is read ending at its last byte, overlapping
// the word before it, and a short text is read in two halves that may overlap.
std::uint64_t KeyHash(const PackedRows::Texts& row)
{
    std::uint64_t hash = 0;
    for (const Slot slot : kKeySlots) {
        const std::string_view text = TextOf(row, slot);
        const char* p = text.data();
        const std::size_t n = text.size();
        hash = Mix(hash, n);
        if (n >= 8) {
            // With 12 bytes the loop reads 0 to 7 and the last load 4 to 11; with exactly 8 the
            // loop is skipped.
            for (std::size_t at = 0; at + 8 < n; at += 8)
                hash = Mix(hash, Load64(p + at));
            hash = Mix(hash, Load64(p + n - 8));
        } else if (n >= 4) {
            hash = Mix(hash, Load32(p) | Load32(p + n - 4) << 32);
        } else if (n > 0) {
            const auto byte = [&](std::size_t i) {
                return static_cast<std::uint64_t>(static_cast<unsigned char>(p[i]));
            };
            // Lengths 1, 2 and 3 pick bytes 0,0,0, then 0,1,1, then 0,1,2, so every byte counts.
            hash = Mix(hash, byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16);
        }
    }
    return hash;
}

// Settles what a hash cannot: different keys may share one hash.
bool EqualByKey(const PackedRows::Texts& a, const PackedRows::Texts& b)
{
    for (const Slot slot : kKeySlots)
        if (TextOf(a, slot) != TextOf(b, slot))
            return false;
    return true;
}

std::string SumOf(std::string_view a, std::string_view b, NumberFormat format)
{
    return FormatAmount(ParseSlotAmount(a, format) + ParseSlotAmount(b, format), format);
}

TEilute SlotsOf(const TEilute& row, const Annex& annex)
{
    TEilute copy;
    for (const SlotField& field : annex.slots)
        copy.slot(field.slot) = row.slot(field.slot);
    return copy;
}

// k counts the amounts: 0 gives index 7 (slot 8) and 1 gives index 9 (slot 10).
std::size_t AmountIndex(std::size_t k) { return SlotIndex(kAmountSlots[k]); }

// What an amount slot holds after a merge.
struct Summed {
    // With kNoCents here the sum is in `text`; otherwise `text` stays empty.
    std::int64_t cents = kNoCents;
    std::string text;
};

Summed SumOfCents(std::int64_t sum, NumberFormat format)
{
    if (sum >= -kMaxExactCents && sum <= kMaxExactCents)
        return {sum, {}};
    // still exact as a text, but too large to be summed again as cents
    return {kNoCents, std::string(FormatCents(sum, format.decimalSeparator).view())};
}

}  // namespace

const TEilute TEilutes::operator[](std::size_t i) const
{
    // Read through Slots so that amounts held as cents come out as text.
    const RowTexts texts = Slots(i);
    TEilute row;
    for (std::size_t n = 0; n < kSlotCount; ++n)
        row.slots[n] = texts[n];
    return row;
}

RowTexts TEilutes::Slots(std::size_t i) const
{
    RowTexts texts;
    texts.texts_ = rows_.Get(i);
    // While anyCents_ is false no row holds cents, so the check of each amount is skipped.
    if (anyCents_)
        for (std::size_t k = 0; k < kAmountSlots.size(); ++k)
            if (cents_[i].cents[k] != kNoCents)
                texts.amounts_[k] = FormatCents(cents_[i].cents[k], separator_);
    return texts;
}

std::string TEilutes::AmountText(std::size_t row, std::size_t k) const
{
    if (cents_[row].cents[k] != kNoCents)
        return std::string(FormatCents(cents_[row].cents[k], separator_).view());
    return std::string(rows_.Get(row)[AmountIndex(k)]);
}

void TEilutes::UseSeparator(char separator)
{
    if (separator == separator_)
        return;
    if (anyCents_) {
        for (std::size_t row = 0; row < rows_.size(); ++row) {
            PackedRows::Texts texts = rows_.Get(row);
            std::array<std::string, kAmountSlots.size()> written;
            bool any = false;
            for (std::size_t k = 0; k < written.size(); ++k) {
                if (cents_[row].cents[k] == kNoCents)
                    continue;
                // `texts` only views this string, so `written` has to live until Replace is done.
                written[k] = AmountText(row, k);
                texts[AmountIndex(k)] = written[k];
                any = true;
            }
            if (any) {
                rows_.Replace(row, texts);
                cents_[row] = RowCents{};
            }
        }
        anyCents_ = false;
    }
    // Changed last, because AmountText above still has to write with the old separator.
    separator_ = separator;
}

void TEilutes::push_back(const TEilute& row) { Add(row, RowCents{}); }

void TEilutes::push_back(const TEilute& row, const RowCents& cents, NumberFormat format)
{
    // Comes before Add, since the new cents will be written with separator_.
    UseSeparator(format.decimalSeparator);
    Add(row, cents);
}

void TEilutes::Add(const TEilute& row, const RowCents& cents, const KeyPlace* known)
{
    // Row numbers are kept in 32 bits and kNone stands for no row, so it cannot be a number
    // itself.
    if (rows_.size() >= KeyIndex::kNone)
        throw Error("too many rows in one list");
    PackedRows::Texts texts = ViewsOf(row);
    for (std::size_t k = 0; k < kAmountSlots.size(); ++k)
        if (cents.cents[k] != kNoCents)
            texts[AmountIndex(k)] = {};  // held as cents
    // Blanking the amounts above cannot change the hash, which reads key slots only.
    const std::uint64_t hash = known ? known->hash : KeyHash(texts);
    const auto index = static_cast<std::uint32_t>(rows_.size());
    cents_.push_back(cents);
    try {
        rows_.Add(texts);
    } catch (...) {
        // Takes the entry back so that cents_ and rows_ stay equally long.
        cents_.pop_back();
        throw;
    }
    for (const std::int64_t c : cents.cents)
        anyCents_ = anyCents_ || c != kNoCents;
    // a document may hold equal rows; only the first of them is found by a merge
    auto isKey = [&](std::uint32_t at) { return EqualByKey(rows_.Get(at), texts); };
    // a key `known` found in no row needs no second look
    if ((known && !known->equal) || index_.Find(hash, isKey) == KeyIndex::kNone)
        index_.Insert(hash, index);
}

void TEilutes::clear()
{
    rows_.clear();
    index_.clear();
    cents_.clear();
    anyCents_ = false;
}

bool TEilutes::SumIntoFirstEqualRow(const TEilute& row, NumberFormat format)
{
    return SumIntoFirstEqualRow(row, RowCents{}, format);
}

bool TEilutes::SumIntoFirstEqualRow(const TEilute& row, const RowCents& cents, NumberFormat format)
{
    const KeyPlace place = FindKey(row);
    if (!place.equal)
        return false;
    SumInto(place, row, cents, format);
    return true;
}

// `place` must hold an equal row, and the list must not have changed since FindKey gave it;
// neither is checked here. With 1250 cents held and 250 arriving, the entry becomes 1500 and no
// text is written.
void TEilutes::SumInto(const KeyPlace& place, const TEilute& row, const RowCents& cents, NumberFormat format)
{
    const std::optional<std::size_t>& at = place.equal;
    // May rewrite rows and clear their cents, so it runs before any held amount is read.
    UseSeparator(format.decimalSeparator);
    RowCents& held = cents_[*at];
    // the texts are read only where an amount is not held as cents
    std::optional<PackedRows::Texts> equal;
    auto heldText = [&](std::size_t k) {
        if (!equal)
            equal = rows_.Get(*at);
        return (*equal)[AmountIndex(k)];
    };
    // all sums are worked out first, so a failing one leaves the row unchanged
    std::array<Summed, kAmountSlots.size()> sums;
    bool textChanged = false;
    for (std::size_t k = 0; k < sums.size(); ++k) {
        std::int64_t a = held.cents[k];
        if (a == kNoCents)
            a = CentsOfSlotText(heldText(k), format);
        std::int64_t b = cents.cents[k];
        const std::string_view rowText = row.slots[AmountIndex(k)];
        if (b == kNoCents)
            b = CentsOfSlotText(rowText, format);
        if (a != kNoCents && b != kNoCents) {
            sums[k] = SumOfCents(a + b, format);
        } else {
            // the texts themselves are summed: an amount held as cents is written out first
            const std::string aText = held.cents[k] != kNoCents ? AmountText(*at, k) : std::string(heldText(k));
            const std::string bText = cents.cents[k] != kNoCents
                                          ? std::string(FormatCents(b, format.decimalSeparator).view())
                                          : std::string(rowText);
            sums[k] = {kNoCents, SumOf(aText, bText, format)};
        }
        textChanged = textChanged || sums[k].cents == kNoCents;
    }
    // When both sums are cents the packed row is left alone: an old amount text may stay there,
    // but the cents are looked at first. When either sum is a text, both slots are rewritten, the
    // one held as cents as empty.
    if (textChanged) {
        PackedRows::Texts texts = rows_.Get(*at);
        for (std::size_t k = 0; k < sums.size(); ++k)
            texts[AmountIndex(k)] = sums[k].cents == kNoCents ? std::string_view(sums[k].text) : std::string_view();
        rows_.Replace(*at, texts);
    }
    // Done after Replace, so that the old cents still stand if it throws.
    for (std::size_t k = 0; k < sums.size(); ++k) {
        held.cents[k] = sums[k].cents;
        anyCents_ = anyCents_ || sums[k].cents != kNoCents;
    }
}

std::optional<std::size_t> TEilutes::FirstEqualRow(const TEilute& row) const { return FindKey(row).equal; }

// Gives the hash even when no row is found, so that AppendNew need not work it out again.
TEilutes::KeyPlace TEilutes::FindKey(const TEilute& row) const
{
    const PackedRows::Texts texts = ViewsOf(row);
    KeyPlace place;
    place.hash = KeyHash(texts);
    const std::uint32_t at = index_.Find(place.hash, [&](std::uint32_t i) { return EqualByKey(rows_.Get(i), texts); });
    if (at != KeyIndex::kNone)
        place.equal = at;
    return place;
}

void TEilutes::AppendNew(const KeyPlace& place, const TEilute& row, const RowCents& cents, NumberFormat format)
{
    UseSeparator(format.decimalSeparator);
    // An empty place.equal lets Add skip the lookup and insert into the index at once.
    Add(row, cents, &place);
}

// Merging is the same for both annexes, since the key slots do not depend on the annex; only the
// append functions differ.
bool MergeRowL(TEilutes& EilutesL, const TEilute& row, NumberFormat format)
{
    return EilutesL.SumIntoFirstEqualRow(row, format);
}

bool MergeRowU(TEilutes& EilutesU, const TEilute& row, NumberFormat format)
{
    return EilutesU.SumIntoFirstEqualRow(row, format);
}

bool MergeRowL(TEilutes& EilutesL, const TEilute& row, const RowCents& cents, NumberFormat format)
{
    return EilutesL.SumIntoFirstEqualRow(row, cents, format);
}

bool MergeRowU(TEilutes& EilutesU, const TEilute& row, const RowCents& cents, NumberFormat format)
{
    return EilutesU.SumIntoFirstEqualRow(row, cents, format);
}

// SlotsOf runs first, so the key is hashed from the same slots the list will store.
void AppendRowL(TEilutes& EilutesL, const TEilute& row) { EilutesL.push_back(SlotsOf(row, kAnnexL)); }

void AppendRowU(TEilutes& EilutesU, const TEilute& row) { EilutesU.push_back(SlotsOf(row, kAnnexU)); }

void AppendRowL(TEilutes& EilutesL, const TEilute& row, const RowCents& cents, NumberFormat format)
{
    EilutesL.push_back(SlotsOf(row, kAnnexL), cents, format);
}

void AppendRowU(TEilutes& EilutesU, const TEilute& row, const RowCents& cents, NumberFormat format)
{
    EilutesU.push_back(SlotsOf(row, kAnnexU), cents, format);
}

}  // namespace somvara
