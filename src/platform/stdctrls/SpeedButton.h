#pragma once
/// @file
/// The speed button: a graphic control drawn as a tool button with a glyph
/// and a caption. Buttons of one parent with the same non-zero GroupIndex
/// form a group of which at most one is down; pressing one releases the
/// others, and with AllowAllUp a down button can be released by a click.

#include "Button.h"
#include "Controls.h"

#include <memory>

class TSpeedButton : public TGraphicControl {
    Q_OBJECT
    /// Text shown on the button.
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    /// Lets the user release the last down button of the group so that none stays down.
    Q_PROPERTY(bool AllowAllUp READ AllowAllUp WRITE SetAllowAllUp)
    Q_CLASSINFO("default:AllowAllUp", "False")
    /// Buttons sharing a non-zero index form a group with one down; 0 means independent.
    Q_PROPERTY(int GroupIndex READ GroupIndex WRITE SetGroupIndex)
    Q_CLASSINFO("default:GroupIndex", "0")
    /// Whether the button is held down.
    Q_PROPERTY(bool Down READ Down WRITE SetDown)
    Q_CLASSINFO("default:Down", "False")
    /// Draws the button without a border until the mouse moves over it.
    Q_PROPERTY(bool Flat READ Flat WRITE SetFlat)
    Q_CLASSINFO("default:Flat", "False")
    /// Bitmap drawn on the button; it may hold up to NumGlyphs images side by side.
    Q_PROPERTY(TBitmap* Glyph READ Glyph)
    /// Number of images side by side in Glyph: up, disabled, down and held-down states.
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_CLASSINFO("default:NumGlyphs", "1")
    /// Where the glyph sits relative to the caption: left, right, top or bottom.
    Q_PROPERTY(Buttons::TButtonLayout Layout READ Layout WRITE SetLayout)
    Q_CLASSINFO("default:Layout", "blGlyphLeft")
    /// Pixels between the glyph and the button's edge; -1 centres the glyph and caption.
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_CLASSINFO("default:Margin", "-1")
    /// Pixels between the glyph and the caption; -1 centres them in the space left.
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_CLASSINFO("default:Spacing", "4")
    /// Font of the control's text.
    Q_PROPERTY(TFont* Font READ Font)
    /// Takes the parent control's font instead of Font.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
public:
    Q_INVOKABLE explicit TSpeedButton(TComponent* AOwner);
    ~TSpeedButton() override;

    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    bool Down() const { return FDown; }
    void SetDown(bool value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    TBitmap* Glyph() const { return FGlyph.get(); }
    void SetGlyph(TBitmap* value) { FGlyph->Assign(value); }
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value);
    int Margin() const { return FMargin; }
    void SetMargin(int value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);

    /// The button is drawn pressed: held down by the mouse, or Down.
    bool Pressed() const { return FPressed && FMouseInside; }

    void Click() override;
    void WndProc(TMessage& message) override;

    // Accessibility: a push button, pressed (down) while it stays down.
    TAccRole AccRole() const override { return TAccRole::PushButton; }
    TAccStates AccState() const override;
    int AccActionCount() const override { return 1; }
    String AccActionName(int index) const override { return index == 0 ? kAccPress : ""; }
    void AccDoAction(int index) override;

protected:
    String AccCaption() const override { return StripHotkey(Caption()); }
    void Paint() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

private:
    /// Tells the other buttons of the group that this one went down.
    void UpdateExclusive();
    /// The glyph image for the current state out of the strip.
    QImage GlyphImage() const;

    bool FAllowAllUp = false;
    int FGroupIndex = 0;
    bool FDown = false;
    bool FFlat = false;
    std::unique_ptr<TBitmap> FGlyph;
    int FNumGlyphs = 1;
    TButtonLayout FLayout = blGlyphLeft;
    int FMargin = -1;
    int FSpacing = 4;
    bool FPressed = false;     // the left button went down on this button
    bool FMouseInside = false; // the mouse is over the button
};
