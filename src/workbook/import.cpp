#include "workbook/import.h"

namespace somvara {

void ReadWorkbookSheets(ExcelApp& excel, RowLists& lists, bool emptyListsFirst, NumberFormat format,
                        const LineProgress& progress)
{
    // a workbook without one of the sheets simply has no lines of that annex;
    // every other error goes to the caller, so no declaration is written short of lines
    int sheetNumber = 1;
    if (emptyListsFirst)
        lists.EilutesL.clear();
    try {
        ReadSheetL(excel, sheetNumber, lists.EilutesL, format, progress);
    } catch (const SheetNotFound&) {
    }
    sheetNumber = 2;
    if (emptyListsFirst)
        lists.EilutesU.clear();
    try {
        ReadSheetU(excel, sheetNumber, lists.EilutesU, format, progress);
    } catch (const SheetNotFound&) {
    }
}

}  // namespace somvara
