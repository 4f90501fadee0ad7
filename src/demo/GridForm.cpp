/*
 * Main window code: it names the three tables it opens, re-reads the grid table once all are open,
 * fills the grid table's calculated Venue field from the venue lookup table, and opens each
 * demonstration window from its link label.
 */
#include "GridForm.h"

#include "Chkdmfrm.h"
#include "DBTables.h"
#include "Datdmfrm.h"
#include "DemoSupport.h"
#include "Imgdmfrm.h"
#include "Incdmfrm.h"

TForm_GridMain::TForm_GridMain(TComponent* AOwner) : TDemoWindow(AOwner) {
    Load("GridForm");
}

std::vector<TDataSet*> TForm_GridMain::Datasets() const {
    return {Required<TTable>("Table_Grid"), Required<TTable>("Table_Venue"),
            Required<TTable>("Table_VenueGridCalc")};
}

void TForm_GridMain::AfterOpen() {
    // Re-read once all three tables are open, so its calculated venue field is worked out with the
    // lookup table open as well.
    Required<TTable>("Table_Grid")->Refresh();
}

void TForm_GridMain::Table_GridCalcFields(TDataSet* DataSet) {
    CalcLookupField(DataSet, Required<TTable>("Table_VenueGridCalc"), "VenueNo", "Venue", "Venue");
}

void TForm_GridMain::Label_SeekoraClick(TObject*) {
    ShowDemoWindow<TForm_IncMain>(this);
}
void TForm_GridMain::Label_KalendoClick(TObject*) {
    ShowDemoWindow<TForm_DatMain>(this);
}
void TForm_GridMain::Label_TickoraClick(TObject*) {
    ShowDemoWindow<TForm_TickoraMain>(this);
}
void TForm_GridMain::Label_PictoraClick(TObject*) {
    ShowDemoWindow<TForm_PictoraMain>(this);
}
