#include "Datdmfrm.h"

#include "DBTables.h"

TForm_DatMain::TForm_DatMain(TComponent* AOwner) : TDemoWindow(AOwner) {
    Load("Datdmfrm");
}

std::vector<TDataSet*> TForm_DatMain::Datasets() const {
    return {Required<TTable>("Table_Grid")};
}
