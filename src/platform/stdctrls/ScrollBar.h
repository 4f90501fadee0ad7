#pragma once
/// @file
/// The scroll bar control on QScrollBar. Every move of the thumb, by the user
/// or by code, fires OnChange; user actions first pass through OnScroll,
/// which may change the position they lead to.

#include "Controls.h"
#include "StdTypes.h"

class QScrollBar;

using TScrollEvent = TEvent<TObject*, TScrollCode, int&>;

class TScrollBar : public TWinControl {
    Q_OBJECT
    /// Horizontal or vertical orientation.
    Q_PROPERTY(StdTypes::TScrollBarKind Kind READ Kind WRITE SetKind)
    Q_CLASSINFO("default:Kind", "sbHorizontal")
    /// Smallest value of Position.
    Q_PROPERTY(int Min READ Min WRITE SetMin)
    Q_CLASSINFO("default:Min", "0")
    /// Largest value of Position.
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    Q_CLASSINFO("default:Max", "100")
    /// Position of the thumb, between Min and Max.
    Q_PROPERTY(int Position READ Position WRITE SetPosition)
    Q_CLASSINFO("default:Position", "0")
    /// Amount Position moves when the user clicks an arrow.
    Q_PROPERTY(int SmallChange READ SmallChange WRITE SetSmallChange)
    Q_CLASSINFO("default:SmallChange", "1")
    /// Amount Position moves when the user clicks the track beside the thumb.
    Q_PROPERTY(int LargeChange READ LargeChange WRITE SetLargeChange)
    Q_CLASSINFO("default:LargeChange", "1")
    /// Draws the control with a sunken 3D look instead of a flat one.
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    /// Takes the parent control's Ctl3D setting.
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TScrollBar(TComponent* AOwner);

    TScrollBarKind Kind() const { return FKind; }
    void SetKind(TScrollBarKind value);
    int Min() const { return FMin; }
    void SetMin(int value) { SetParams(FPosition, value, FMax); }
    int Max() const { return FMax; }
    void SetMax(int value) { SetParams(FPosition, FMin, value); }
    int Position() const { return FPosition; }
    void SetPosition(int value) { SetParams(value, FMin, FMax); }
    /// Sets all three at once; EInvalidOperation when min > max. The position
    /// is kept within the range.
    void SetParams(int position, int min, int max);
    int SmallChange() const { return FSmallChange; }
    void SetSmallChange(int value);
    int LargeChange() const { return FLargeChange; }
    void SetLargeChange(int value);

    QScrollBar* Bar() const;
    void WndProc(TMessage& message) override;

    TAccRole AccRole() const override { return TAccRole::ScrollBar; }
    String AccValue() const override { return IntToStr(Position()); }
    void DefaultHandler(TMessage& message) override;
    void Loaded() override;

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

protected:
    QWidget* CreateWindowHandle(const TCreateParams& params) override;
    void CreateHandleDone() override;
    virtual void Change();
    virtual void Scroll(TScrollCode code, int& position);

private:
    void ApplyParams();

    TScrollBarKind FKind = sbHorizontal;
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FSmallChange = 1;
    int FLargeChange = 1;
};
