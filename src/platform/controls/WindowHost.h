#pragma once
/// @file
/// The Qt widget behind a control, and the one place where Qt events become
/// classic messages.

#include "Controls.h"

#include <QWidget>

class TWindowHost {
public:
    explicit TWindowHost(TControl* control, bool ownPainting)
        : FControl(control), FOwnPainting(ownPainting) {}
    virtual ~TWindowHost() = default;

    TControl* Control() const { return FControl; }
    /// The control paints the whole window itself (WM_ERASEBKGND, WM_PAINT
    /// with a canvas); otherwise Qt paints the widget.
    bool OwnPainting() const { return FOwnPainting; }
    void Detach() { FControl = nullptr; }
    virtual QWidget* AsWidget() = 0;
    /// Qt's own handling of an event, bypassing the translation.
    virtual bool DefaultEvent(QEvent* event) = 0;
    /// Gives a message that reached DefaultHandler back to Qt: the event it
    /// came from, or a synthesised one when code sent it.
    void PassToQt(TWinControl* control, TMessage& message);

protected:
    /// Translates `event` into messages through the control's WindowProc;
    /// returns whether the event was handled.
    bool Translate(QEvent* event);

private:
    bool TranslateKey(QKeyEvent* event, TWinControl* control);
    bool TranslateMouse(QEvent* event);
    bool TranslatePaint(QEvent* event);
    /// Makes a pop-up window transient for its owner control's window.
    void FollowOwnerWindow();
    bool Deliver(QEvent* event, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr);

    TControl* FControl;
    bool FOwnPainting;
    /// The focus arrived by a mouse click whose press is still to come.
    bool FFocusByClick = false;
};

template <class W> class THostWidget : public W, public TWindowHost {
public:
    template <class... A>
    explicit THostWidget(TControl* control, bool ownPainting, A&&... args)
        : W(std::forward<A>(args)...), TWindowHost(control, ownPainting) {
        this->setMouseTracking(true);
    }
    QWidget* AsWidget() override { return this; }
    bool DefaultEvent(QEvent* event) override { return W::event(event); }

protected:
    bool event(QEvent* event) override {
        if (!Control()) return W::event(event);
        return Translate(event);
    }
};

/// The host of a widget, or nullptr when the widget is not a control's.
TWindowHost* HostOf(const QWidget* widget);

/// Synthesises the Qt key event of a message sent by code (WM_KEYDOWN,
/// WM_CHAR) and gives it to the widget.
bool DeliverSyntheticKey(TWindowHost* host, const TMessage& message);
/// The Qt key of a virtual key code and back.
Qt::Key QtKeyFromVirtualKey(WORD key);
WORD VirtualKeyFromQtKey(int key);
