#pragma once
// The product information dialog.

#include "Forms.h"

class TForm_CellarisInfo : public TForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TForm_CellarisInfo(TComponent* AOwner);
};
