/*
 * Configures the date edit's grid parent to fill only the current cell.
 */
#include "DatGrid.h"

TDateEditGridParent::TDateEditGridParent(TWinControl* dateEdit) : TGridParent(dateEdit) {
    SetSizeToCell(true);
    SetCurrentCellOnly(true);
    SetUsePanel(false);
}
