#include "Chkdmfrm.h"

#include "DBTables.h"

TForm_TickoraMain::TForm_TickoraMain(TComponent* AOwner) : TDemoWindow(AOwner) {
    Load("Chkdmfrm");
}

std::vector<TDataSet*> TForm_TickoraMain::Datasets() const {
    return {Required<TTable>("Table_Grid")};
}
