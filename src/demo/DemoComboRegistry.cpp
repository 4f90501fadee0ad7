#include "DemoSupport.h"
#include "IncCombo.h"
#include "IncDBCmb.h"
#include "IncDBLup.h"

void RegisterDemoComboClasses() {
    RegisterIncComboClasses();
    RegisterDBIncComboClasses();
    RegisterDBLookupComboClasses();
}
