#pragma once
/// @file
/// A bevelled box, frame or line drawn on the parent; it takes no input.

#include "Controls.h"
#include "StdTypes.h"

class TBevel : public TGraphicControl {
    Q_OBJECT
    /// Shape drawn: a box, a frame, or a single line on one side.
    Q_PROPERTY(StdTypes::TBevelShape Shape READ Shape WRITE SetShape)
    Q_CLASSINFO("default:Shape", "bsBox")
    /// Draws the bevel lowered or raised.
    Q_PROPERTY(StdTypes::TBevelStyle Style READ Style WRITE SetStyle)
    Q_CLASSINFO("default:Style", "bsLowered")
public:
    Q_INVOKABLE explicit TBevel(TComponent* AOwner);

    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape value);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle value);

    void SetParent(TWinControl* value) override;
    TAccRole AccRole() const override { return TAccRole::Separator; }

protected:
    void Paint() override;

private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};
