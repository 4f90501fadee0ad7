/*
 * Configures the combo's grid parent to fill only the current cell, without a panel.
 */
#include "IncGrids.h"

TIncGridParent::TIncGridParent(TWinControl* combo) : TGridParent(combo) {
    SetSizeToCell(true);
    SetCurrentCellOnly(true);
    SetUsePanel(false);
}
