#pragma once
/// @file
/// An edit with a button drawn at its right end that opens a drop-down
/// window. TCustomButtonEdit owns what every such edit does alike: the
/// button's place, its pressed state and mouse handling (press, capture, and a
/// drag that goes on in the opened drop-down), the cursor over it, the text
/// margins and the formatting rectangle that leaves room for it, the painting
/// of the frame, the text area and the button, the placing of the drop-down
/// below or above the edit, the Tab, Enter and Esc keys, and the rules of an
/// edit whose parent is a grid (it looks like the grid's selected cell while
/// it has no focus, hands Tab and Esc to the grid and hides when left). The
/// subclass draws the button's face, says when the button is shown, owns the
/// drop-down window and decides what opening and closing it mean.

#include "Edit.h"
#include "Gdi.h"
#include "WinApi.h"

#include <memory>

class TCustomButtonEdit : public TCustomEdit {
    Q_OBJECT
public:
    explicit TCustomButtonEdit(TComponent* AOwner);
    ~TCustomButtonEdit() override;

    /// ---- Operations subclasses extend.
    /// Sets the edit's formatting rectangle, leaving room for a shown button.
    virtual void SetEditRect();
    /// Computes the text margins and TextHeight from the font and the border.
    virtual void GetMargins(TPoint& margins);
    /// The text painted while the edit has no focus or is painted as a copy.
    virtual void GetDisplayText(bool paintCopy, String& s);
    /// Places the button (ButtonRect) and draws it when it is shown.
    virtual void PaintButton(HDC dc);
    /// Fills `r` with the canvas brush and draws `s` at the margins, clipped.
    virtual void PaintText(const TRect& r, const TPoint& margins, const String& s);
    /// Ends a press of the button: unpressed, capture released.
    virtual void StopTracking();
    /// Updates Pressed from a mouse position inside the border; returns it.
    virtual bool TrackButton(int x, int y);
    /// The colours of the text area: a grid's selected cell while the edit
    /// floats over a grid without the focus, else the normal ones.
    virtual void SetPaintColors();
    /// Canvas brush := Color, canvas font colour := Font.Color.
    virtual void SetNormalColors();
    /// The drop-down window, or none.
    virtual TWinControl* GetDropDownControl();
    // Closes an open drop-down.
    virtual void CloseUp();
    /// Gives back the value the edit had when the focus came (Esc).
    virtual void Undo();

    // ---- Properties (published by the concrete controls).
    TCursor ButtonCursor() const { return FButtonCursor; }
    void SetButtonCursor(TCursor value) { FButtonCursor = value; }
    /// The control's own read-only flag; the edit underneath stays editable.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);

    /// ---- State.
    /// A value was changed or chosen since the focus came.
    bool IsModified() const { return FModified; }
    int TextHeight() const { return FTextHeight; }
    /// The button's width: the system's vertical scroll bar width.
    int ButtonWidth() const { return FButtonWidth; }
    /// Where the button was last drawn, inside the border.
    const TRect& ButtonRect() const { return FButtonRect; }
    bool Pressed() const { return FPressed; }
    /// The mouse went down on the button and is captured.
    bool Tracking() const { return FTracking; }

    /// The drop-down exists and is shown.
    bool DroppedDown();
    /// The button is drawn now (ButtonShow, focus, design time, copy).
    bool ButtonVisible() const;
    /// The parent is a grid (any TCustomGrid).
    bool ParentIsGrid() const;

    void WndProc(TMessage& message) override;

    // Accessibility: a combo box whose edit part is the text, expanded while
    // the drop-down shows; its action opens or closes the drop-down.
    TAccRole AccRole() const override { return TAccRole::ComboBox; }
    TAccStates AccState() const override;
    int AccActionCount() const override { return 1; }
    String AccActionName(int index) const override { return index == 0 ? kAccShowMenu : ""; }
    void AccDoAction(int index) override;

protected:
    /// When the button is drawn: never, always, or while the edit has the
    /// focus (and at design time; a copy painted at run time shows none).
    enum class TButtonShow { Never, Always, Focused };
    virtual TButtonShow ButtonShow() const;
    /// Draws the button's face in `r` (ButtonRect), as Pressed says.
    virtual void DrawButton(HDC dc, const TRect& r) = 0;
    /// The button was pressed while the drop-down was closed.
    virtual void DropDownByButton();
    /// The left button went up over the text (not ending a press of the
    /// button), after the edit has handled it.
    virtual void TextMouseUp();

    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    /// Tab without Alt on a grid parent goes to the grid as its own Tab key.
    void KeyDown(WORD& key, TShiftState shift) override;
    /// Tab is swallowed; Enter closes an open drop-down or reaches the form's
    /// default button; Esc closes an open drop-down, or else, when nothing was
    /// changed, reaches the grid or the form's cancel button, and then undoes.
    void KeyPress(QChar& key) override;

    void SetPressed(bool value);
    /// Stops a press of the button and draws it up.
    void ReleaseButton();
    /// The focus is leaving: a button shown only with the focus is taken
    /// away at once.
    void HideFocusedButton();
    /// The focus has left: on a grid the edit hides (the grid shows it again
    /// over its current cell), elsewhere it repaints.
    void HideInGridOrRepaint();
    /// Places `dropDown` below the edit, or above it when `above` is asked
    /// for or it does not fit below, left-aligned with the edit, or right-
    /// aligned when `right` is asked for or it would pass the screen's right
    /// edge; shows it on top without activating it and keeps the focus here.
    void ShowDropDownWindow(TWinControl* dropDown, bool above, bool right);

    /// The edit's window has the keyboard focus.
    bool WindowFocused() const { return Focused(); }
    bool Designing() const;
    TCanvas* Canvas() const { return FCanvas.get(); }
    /// The text area inside the edit's border, where the classic client area
    /// is; the geometry of the text and the button is computed there.
    int EdgeWidth() const;
    TRect InnerClientRect() const;
    TPoint InnerClientOrigin() const;

    bool FModified = false;
    int FTextHeight = 0;

private:
    void EraseBackground(HDC dc);
    void PaintEdit(HDC dc, bool paintCopy);
    void MouseDownMessage(TMessage& m);
    void MouseMoveMessage(TMessage& m);
    void MouseUpMessage(TMessage& m);
    /// The button's hit area for the mouse, inside the border.
    TRect ButtonHitRect() const;
    bool OverButton(const TPoint& p) const;
    void InstallColorProc();
    void RemoveColorProc();

    TCursor FButtonCursor = crDefault;
    bool FReadOnly = false;
    int FButtonWidth = 0;
    TRect FButtonRect;
    bool FPressed = false;
    bool FTracking = false;
    bool FExiting = false;
    std::unique_ptr<TCanvas> FCanvas;
    TWndMethod FPreviousWindowProc;
    bool FColorProcInstalled = false;
};
