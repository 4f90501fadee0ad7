/*
 * Builds the information dialog from its form resource after registering the demo classes.
 */
#include "GridInfo.h"

#include "DemoSupport.h"

TForm_CellarisInfo::TForm_CellarisInfo(TComponent* AOwner) : TForm(AOwner) {
    RegisterDemoClasses();
    LoadFromResource(QStringLiteral(":/forms/GridInfo.form"));
}
