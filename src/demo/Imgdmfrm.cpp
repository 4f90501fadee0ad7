#include "Imgdmfrm.h"

#include "DBTables.h"

TForm_PictoraMain::TForm_PictoraMain(TComponent* AOwner) : TDemoWindow(AOwner) {
    Load("Imgdmfrm");
}

std::vector<TDataSet*> TForm_PictoraMain::Datasets() const {
    return {Required<TTable>("Table_Grid")};
}
