#pragma once
/// @file
/// The scroll box: a container whose children scroll. Scrolling moves the
/// children, so their Left and Top are always relative to the visible area,
/// as on the classic platform. With AutoScroll the ranges follow the
/// children's extent; setting a range turns AutoScroll off.

#include "Controls.h"

#include <memory>

class QScrollBar;
class QFrame;
class TScrollBox;

class TControlScrollBar : public TPersistent {
    Q_OBJECT
    /// Distance in pixels that a click on an arrow scrolls.
    Q_PROPERTY(int Increment READ Increment WRITE SetIncrement)
    Q_CLASSINFO("default:Increment", "8")
    /// Pixels of space kept beyond the outermost control when the range is computed.
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_CLASSINFO("default:Margin", "0")
    /// Size in pixels of the virtual area the scroll bar moves across.
    Q_PROPERTY(int Range READ StoredRange WRITE SetRange)
    Q_CLASSINFO("default:Range", "0")
    /// Scroll offset in pixels of the contents.
    Q_PROPERTY(int Position READ Position WRITE SetPosition)
    Q_CLASSINFO("default:Position", "0")
    /// Scrolls the contents while the thumb is dragged, not only when it is released.
    Q_PROPERTY(bool Tracking READ Tracking WRITE SetTracking)
    Q_CLASSINFO("default:Tracking", "False")
    /// Whether the scroll bar is shown when the contents need it.
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_CLASSINFO("default:Visible", "True")
public:
    TControlScrollBar(TScrollBox* control, Qt::Orientation kind);

    Qt::Orientation Kind() const { return FKind; }
    int Increment() const { return FIncrement; }
    void SetIncrement(int value);
    int Margin() const { return FMargin; }
    void SetMargin(int value);
    /// The range in effect: the children's extent with AutoScroll, else the
    /// range that was set.
    int Range() const;
    /// The range as a form stores it: nothing while AutoScroll computes it.
    int StoredRange() const;
    void SetRange(int value);
    int Position() const { return FPosition; }
    void SetPosition(int value);
    bool Tracking() const { return FTracking; }
    void SetTracking(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    /// Whether the bar is shown now (the range exceeds the visible extent).
    bool IsScrollBarVisible() const;
    /// The largest position: the range less the visible extent.
    int MaxPosition() const;

    void Assign(TPersistent* source) override;

private:
    friend class TScrollBox;
    TScrollBox* FControl;
    Qt::Orientation FKind;
    int FIncrement = 8;
    int FMargin = 0;
    int FRange = 0;
    int FCalcRange = 0;
    int FPosition = 0;
    bool FTracking = false;
    bool FVisible = true;
};

class TScrollBox : public TWinControl {
    Q_OBJECT
    /// The horizontal scroll bar and its settings.
    Q_PROPERTY(TControlScrollBar* HorzScrollBar READ HorzScrollBar)
    /// The vertical scroll bar and its settings.
    Q_PROPERTY(TControlScrollBar* VertScrollBar READ VertScrollBar)
    /// Shows scroll bars by itself when the contents reach beyond the client area.
    Q_PROPERTY(bool AutoScroll READ AutoScroll WRITE SetAutoScroll)
    Q_CLASSINFO("default:AutoScroll", "True")
    /// Draws a single-line border around the control (bsSingle) or none (bsNone).
    Q_PROPERTY(Controls::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_CLASSINFO("default:BorderStyle", "bsSingle")
    /// Background colour of the control.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clBtnFace")
    /// Takes the parent control's colour instead of Color.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "False")
    /// Font of the control's text.
    Q_PROPERTY(TFont* Font READ Font)
    /// Takes the parent control's font instead of Font.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    /// Draws the control with a sunken 3D look instead of a flat one.
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    /// Takes the parent control's Ctl3D setting.
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
public:
    Q_INVOKABLE explicit TScrollBox(TComponent* AOwner);
    ~TScrollBox() override;

    TControlScrollBar* HorzScrollBar() const { return FHorz.get(); }
    TControlScrollBar* VertScrollBar() const { return FVert.get(); }
    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);

    /// Scrolls so that `control` (a child or a deeper descendant) is fully
    /// visible, or its top-left part when it is larger than the view.
    void ScrollInView(TControl* control);
    /// Moves every child by (dx, dy).
    void ScrollBy(int dx, int dy);
    /// Recomputes the automatic ranges and shows or hides the bars.
    void UpdateScrollBars();

    /// Inside the border and the scroll bars.
    TRect ClientRect() const override;
    void WndProc(TMessage& message) override;
    void SetBounds(int left, int top, int width, int height) override;
    void Loaded() override;

protected:
    QWidget* CreateWindowHandle(const TCreateParams& params) override;
    void CreateHandleDone() override;

private:
    friend class TControlScrollBar;
    class Watcher;
    int BorderSize() const;
    void CalcAutoRange();
    /// Which bars the ranges need at the current size.
    void NeededBars(bool& horz, bool& vert) const;
    void ApplyPosition(TControlScrollBar* bar, int value);
    void LayoutDecorations();
    void QueueUpdate();

    std::unique_ptr<TControlScrollBar> FHorz;
    std::unique_ptr<TControlScrollBar> FVert;
    bool FAutoScroll = true;
    TBorderStyle FBorderStyle = bsSingle;
    bool FUpdating = false;
    bool FUpdateQueued = false;
    /// Widgets of the box itself, not controls: the bars, the corner between
    /// them and the border drawn over the scrolled children.
    QPointer<QScrollBar> FHorzBar;
    QPointer<QScrollBar> FVertBar;
    QPointer<QWidget> FCorner;
    QPointer<QFrame> FBorder;
    QPointer<QObject> FWatcher;
};
