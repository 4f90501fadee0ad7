#include "Incdmfrm.h"

#include "DBTables.h"
#include "DemoSupport.h"

TForm_IncMain::TForm_IncMain(TComponent* AOwner) : TDemoWindow(AOwner) {
    Load("Incdmfrm");
}

std::vector<TDataSet*> TForm_IncMain::Datasets() const {
    return {
        Required<TTable>("Table_Orders"),          Required<TTable>("Table_Customer"),
        Required<TTable>("Table_CustomerLookups"), Required<TTable>("Table_CustomerNameGridCalc"),
        Required<TQuery>("Query_Parts"),           Required<TQuery>("Query_Vendor"),
        Required<TQuery>("Query_BioLife")};
}

void TForm_IncMain::AfterOpen() {
    Required<TTable>("Table_Orders")->Refresh();
}

void TForm_IncMain::Table_OrdersCalcFields(TDataSet* DataSet) {
    CalcLookupField(DataSet, Required<TTable>("Table_CustomerNameGridCalc"), "CustNo", "Company",
                    "CustomerName");
}
