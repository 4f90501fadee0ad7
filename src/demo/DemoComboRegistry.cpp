/*
 * Registers the four combo families' classes together, apart from the other demo classes.
 */
#include "DemoSupport.h"
#include "IncCombo.h"
#include "IncDBCmb.h"
#include "IncDBLup.h"
#include "IncDBSrc.h"

void RegisterDemoComboClasses() {
    RegisterIncComboClasses();
    RegisterDBIncComboClasses();
    RegisterDBLookupComboClasses();
    RegisterDBSearchComboClasses();
}
