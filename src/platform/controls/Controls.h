#pragma once
/// @file
/// Controls and windowed controls: the classic control model on Qt widgets.
/// Every message reaches a control through its replaceable WindowProc, which
/// defaults to the virtual WndProc; what no handler takes goes to
/// DefaultHandler, which gives it back to the Qt widget.

#include "Accessible.h"
#include "Classes.h"
#include "Graphics.h"
#include "Messages.h"
#include "TypInfo.h"
#include "Types.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QWidget;
class QEvent;
class TWinControl;
class TCustomForm;
class TWindowHost;

namespace Controls {
Q_NAMESPACE
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
Q_ENUM_NS(TAlign)
enum TControlStyleItem {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents
};
Q_ENUM_NS(TControlStyleItem)
enum TControlStateItem {
    csLButtonDown,
    csClicked,
    csPalette,
    csReadingState,
    csAlignmentNeeded,
    csFocusing,
    csCreating,
    csPaintCopy,
    csCustomPaint,
    csDestroyingHandle
};
Q_ENUM_NS(TControlStateItem)
enum TMouseButton { mbLeft, mbRight, mbMiddle };
Q_ENUM_NS(TMouseButton)
enum TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
Q_ENUM_NS(TShiftStateItem)
/// Edit borders use the first two values.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
Q_ENUM_NS(TFormBorderStyle)
enum TModalResultValue {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8
};
Q_ENUM_NS(TModalResultValue)
} // namespace Controls
using namespace Controls;

using TBorderStyle = TFormBorderStyle;
using TControlStyle = TSet<TControlStyleItem>;
using TControlState = TSet<TControlStateItem>;
using TShiftState = TSet<TShiftStateItem>;
using TModalResult = int;
using HDC = TCanvas*;

using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
using TKeyEvent = TEvent<TObject*, WORD&, TShiftState>;
using TKeyPressEvent = TEvent<TObject*, QChar&>;

using TWndMethod = std::function<void(TMessage&)>;

/// ---- Window creation parameters ------------------------------------------------
constexpr uint32_t WS_POPUP = 0x80000000u, WS_CHILD = 0x40000000u, WS_VISIBLE = 0x10000000u,
                   WS_DISABLED = 0x08000000u, WS_CLIPSIBLINGS = 0x04000000u,
                   WS_CLIPCHILDREN = 0x02000000u, WS_CAPTION = 0x00C00000u, WS_BORDER = 0x00800000u,
                   WS_DLGFRAME = 0x00400000u, WS_VSCROLL = 0x00200000u, WS_HSCROLL = 0x00100000u,
                   WS_SYSMENU = 0x00080000u, WS_THICKFRAME = 0x00040000u,
                   WS_MINIMIZEBOX = 0x00020000u, WS_MAXIMIZEBOX = 0x00010000u,
                   WS_TABSTOP = 0x00010000u;
constexpr uint32_t WS_EX_DLGMODALFRAME = 0x1, WS_EX_TOPMOST = 0x8, WS_EX_TOOLWINDOW = 0x80,
                   WS_EX_CLIENTEDGE = 0x200;
constexpr uint32_t CS_DBLCLKS = 0x8, CS_SAVEBITS = 0x800;
constexpr uint32_t ES_LEFT = 0x0, ES_MULTILINE = 0x4, ES_AUTOHSCROLL = 0x80, ES_READONLY = 0x800;

struct TCreateParams {
    String Caption;
    uint32_t Style = 0;
    uint32_t ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    TWinControl* WndParent = nullptr;
    uint32_t WindowClassStyle = 0;
};

// ---- TControl ---------------------------------------------------------------------

class TControl : public TComponent, public TAccessible {
    Q_OBJECT
    /// Horizontal position in pixels of the control's left edge within its parent.
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    /// Vertical position in pixels of the control's top edge within its parent.
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    /// Width of the control in pixels.
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    /// Height of the control in pixels.
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    /// Docks the control to an edge of its parent or fills its client area; alNone leaves it free.
    Q_PROPERTY(Controls::TAlign Align READ Align WRITE SetAlign)
    Q_CLASSINFO("default:Align", "alNone")
    /// Whether the control is shown.
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_CLASSINFO("default:Visible", "True")
    /// Whether the control reacts to the mouse and keyboard; a disabled control is drawn greyed.
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_CLASSINFO("default:Enabled", "True")
    /// Mouse cursor shown while the pointer is over the control.
    Q_PROPERTY(TCursor Cursor READ Cursor WRITE SetCursor)
    Q_CLASSINFO("default:Cursor", "crDefault")
    /// Text shown in the tooltip when the mouse rests on the control.
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
    /// Shows the tooltip with Hint when the mouse rests on the control.
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_CLASSINFO("default:ShowHint", "False")
    /// Takes the parent control's ShowHint setting.
    Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint)
    Q_CLASSINFO("default:ParentShowHint", "True")
public:
    Q_INVOKABLE explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // Messages.
    TWndMethod WindowProc;
    virtual void WndProc(TMessage& message);
    virtual void DefaultHandler(TMessage& message);
    LRESULT Perform(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Parent and placement.
    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* value);
    bool HasParent() const override { return FParent != nullptr; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* value) override;
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);
    virtual TRect ClientRect() const;
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    /// Screen position of the client area's top-left corner; controls whose
    /// client area is an inner widget (a list box's viewport) say so here.
    virtual TPoint ClientOrigin() const;
    TPoint ClientToScreen(const TPoint& point) const;
    TPoint ScreenToClient(const TPoint& point) const;

    // Appearance and state.
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    /// Visible with every parent up to a shown window.
    bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value);
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);
    const String& Hint() const { return FHint; }
    void SetHint(const String& value) { FHint = value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value);
    String Caption() const { return GetText(); }
    void SetCaption(const String& value) { SetText(value); }
    String Text() const { return GetText(); }
    void SetText(const String& value);

    TControlStyle ControlStyle;
    TControlState ControlState;

    // Painting.
    virtual void Invalidate();
    virtual void Update();
    void Repaint();
    void Refresh() { Repaint(); }
    void BringToFront();
    void SendToBack();

    /// The widget showing this control; created on demand for windowed
    /// controls, at construction for graphic ones.
    virtual QWidget* Widget() const { return FWidget; }

    void Loaded() override;

    // Accessibility: what every control says of itself unless it knows better.
    TAccRole AccRole() const override { return TAccRole::Client; }
    /// The label whose FocusControl this is, the caption, the field shown
    /// (the published DataField), the hint, then the component's name.
    String AccName() const override;
    TAccStates AccState() const override;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    /// Where the form-resource writer nests children.
    void GetChildren(const std::function<void(TComponent*)>& proc,
                     TComponent* root) const override {}

protected:
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual String GetText() const { return FText; }
    /// The caption a user reads on the control, for controls that show one
    /// (buttons, check boxes, labels); empty for the others.
    virtual String AccCaption() const { return {}; }
    virtual void TextChanged() {}
    virtual void BoundsChanged() {}
    virtual void VisibleChanging() {}
    /// The colour, font and 3-D look follow the parent's while the Parent...
    /// flags are set.
    void ParentColorChanged();
    void ParentFontChanged();
    void ParentCtl3DChanged();
    void FontChanged(TObject*);
    void RequestAlign();

    QPointer<QWidget> FWidget;
    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    bool FVisible = true;

private:
    void HandleMouse(TMessage& message);
    friend class TWinControl;
    friend class TWindowHost;

    TAlign FAlign = alNone;
    bool FEnabled = true;
    TColor FColor = clWindow;
    bool FParentColor = true;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    TCursor FCursor = crDefault;
    String FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    String FText;
    bool FUpdatingParentFont = false;
};

// ---- TWinControl ------------------------------------------------------------------

class TWinControl : public TControl {
    Q_OBJECT
    /// Lets the user reach the control with the Tab key.
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)
    Q_CLASSINFO("default:TabStop", "False")
    /// Position of the control in the order in which Tab moves the focus.
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)
public:
    Q_INVOKABLE explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    /// The window: a Qt widget made by CreateWnd from CreateParams.
    QWidget* Handle();
    QWidget* Widget() const override { return FWidget; }
    bool HandleAllocated() const { return !FWidget.isNull(); }
    void HandleNeeded();
    void RecreateWnd();
    void DestroyHandle();

    void WndProc(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;

    // Children.
    int ControlCount() const { return int(FControls.size()); }
    TControl* Controls(int index) const { return FControls.at(size_t(index)); }
    const std::vector<TControl*>& ControlList() const { return FControls; }
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    bool ContainsControl(const TControl* control) const;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) const override;
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                 bool checkParent) const;
    void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
    void AlignControls();

    // Focus.
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value);
    int TabOrder() const;
    void SetTabOrder(int value);
    virtual bool CanFocus() const;
    virtual void SetFocus();
    virtual bool Focused() const;

    void Invalidate() override;
    void Update() override;
    void SetBounds(int left, int top, int width, int height) override;
    TRect ClientRect() const override;

    /// Paints this control into `dc` at (x, y) with csPaintCopy set, as the
    /// grid hosting paints a control into rows where it is not live.
    void PaintTo(HDC dc, int x, int y);

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;

    /// The Qt event being translated into the current message, if any.
    QEvent* CurrentEvent() const { return FCurrentEvent; }
    /// True while the left-button press that moved the focus into this window
    /// is handled. Qt moves the focus before the press arrives, where the
    /// classic library moved it in the press's own default handling, so a
    /// handler asking whether it had the focus before the click asks this.
    bool FocusCameWithPress() const { return FFocusCameWithPress; }

protected:
    virtual void CreateParams(TCreateParams& params);
    virtual void CreateWnd();
    virtual void DestroyWnd();
    /// Makes the Qt widget for these parameters; windowed controls of another
    /// kind (edits, list boxes) return their own widget type.
    virtual QWidget* CreateWindowHandle(const TCreateParams& params);
    /// Called after the widget exists and has its geometry.
    virtual void CreateHandleDone() {}
    /// Called after a child window moved or was resized. A control whose
    /// client area is smaller than its window (a grid with scroll bars) clips
    /// the child to that area, as a window system clips child windows.
    virtual void ChildGeometryChanged(TWinControl*) {}

    virtual void KeyDown(WORD& key, TShiftState shift);
    virtual void KeyUp(WORD& key, TShiftState shift);
    virtual void KeyPress(QChar& key);
    virtual void DoEnter();
    virtual void DoExit();
    virtual void PaintWindow(HDC dc);
    virtual bool IsForm() const { return false; }

    void SetCurrentEvent(QEvent* e) { FCurrentEvent = e; }

private:
    friend class TControl;
    friend class TWindowHost;
    friend class TCustomForm;
    void ApplyGeometry();
    void ApplyAppearance();
    void StackGraphicControls();
    bool DoKeyDown(TMessage& message);

    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FTabList;
    bool FTabStop = false;
    QEvent* FCurrentEvent = nullptr;
    bool FFocusCameWithPress = false;
    bool FCreatingHandle = false;
    bool FAligning = false;
};

/// A windowed control that paints itself on its Canvas in Paint().
class TCustomControl : public TWinControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    TCanvas* Canvas() const { return FCanvas.get(); }

protected:
    virtual void Paint() {}
    void PaintWindow(HDC dc) override;

private:
    std::unique_ptr<TCanvas> FCanvas;
};

/// A control without a window of its own in the classic library; here a light
/// widget that never takes the focus. Paints itself in Paint().
class TGraphicControl : public TControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    TCanvas* Canvas() const { return FCanvas.get(); }
    void DefaultHandler(TMessage& message) override;

protected:
    virtual void Paint() {}

private:
    std::unique_ptr<TCanvas> FCanvas;
};

/// The form a control sits on (its topmost parent that is a form), if any.
TCustomForm* GetParentForm(const TControl* control);
/// The control that owns a widget, or nullptr.
TControl* FindControl(const QWidget* widget);
TWinControl* FindWinControl(const QWidget* widget);

/// Shift state from Qt modifiers and buttons.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers,
                             Qt::MouseButtons buttons = Qt::NoButton);
TShiftState KeyboardStateToShiftState();

void RegisterControlClasses();
