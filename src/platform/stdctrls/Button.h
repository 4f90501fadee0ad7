#pragma once
/// @file
/// Push buttons on QPushButton: the default and cancel buttons of a form and
/// the modal result they give it.

#include "Controls.h"

class QPushButton;

namespace Buttons {
Q_NAMESPACE
enum TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};
Q_ENUM_NS(TBitBtnKind)
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
Q_ENUM_NS(TButtonLayout)
} // namespace Buttons
using namespace Buttons;

class TButton : public TWinControl {
    Q_OBJECT
    /// Text shown on the control's face; "&" marks the next character as its accelerator key.
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    /// Makes Enter press this button when the focused control does not use the key itself.
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_CLASSINFO("default:Default", "False")
    /// Makes Escape press this button anywhere on the form.
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_CLASSINFO("default:Cancel", "False")
    /// Value a click stores in the form's ModalResult, closing a modal form when non-zero.
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_CLASSINFO("default:ModalResult", "0")
    /// Font of the control's text.
    Q_PROPERTY(TFont* Font READ Font)
    /// Takes the parent control's font instead of Font.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TButton(TComponent* AOwner);

    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }

    void Click() override;
    void WndProc(TMessage& message) override;

    // Accessibility: a push button pressed by its one action.
    TAccRole AccRole() const override { return TAccRole::PushButton; }
    int AccActionCount() const override { return 1; }
    String AccActionName(int index) const override { return index == 0 ? kAccPress : ""; }
    void AccDoAction(int index) override;
    void DefaultHandler(TMessage& message) override;
    QPushButton* PushButton() const;

protected:
    String AccCaption() const override { return StripHotkey(Caption()); }
    QWidget* CreateWindowHandle(const TCreateParams& params) override;
    void CreateHandleDone() override;
    void TextChanged() override;

private:
    bool FDefault = false;
    bool FCancel = false;
    TModalResult FModalResult = mrNone;
};

class TBitBtn : public TButton {
    Q_OBJECT
    /// Stock button (OK, Cancel, Close...) with its glyph, caption and ModalResult; bkCustom: none.
    Q_PROPERTY(Buttons::TBitBtnKind Kind READ Kind WRITE SetKind)
    Q_CLASSINFO("default:Kind", "bkCustom")
    /// Bitmap drawn on the button; it may hold up to NumGlyphs images side by side.
    Q_PROPERTY(TBitmap* Glyph READ Glyph)
    /// Where the glyph sits relative to the caption: left, right, top or bottom.
    Q_PROPERTY(Buttons::TButtonLayout Layout READ Layout WRITE SetLayout)
    Q_CLASSINFO("default:Layout", "blGlyphLeft")
    /// Number of images side by side in Glyph: up, disabled, down and held-down states.
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_CLASSINFO("default:NumGlyphs", "1")
    /// Pixels between the glyph and the button's edge; -1 centres the glyph and caption.
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_CLASSINFO("default:Margin", "-1")
    /// Pixels between the glyph and the caption; -1 centres them in the space left.
    Q_PROPERTY(int Spacing READ Spacing WRITE SetSpacing)
    Q_CLASSINFO("default:Spacing", "4")
public:
    Q_INVOKABLE explicit TBitBtn(TComponent* AOwner);
    ~TBitBtn() override;

    TBitBtnKind Kind() const { return FKind; }
    void SetKind(TBitBtnKind value);
    TBitmap* Glyph() const { return FGlyph.get(); }
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value) { FLayout = value; }
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value);
    int Margin() const { return FMargin; }
    void SetMargin(int value) { FMargin = value; }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value) { FSpacing = value; }

    void Click() override;

protected:
    void CreateHandleDone() override;

private:
    void ApplyGlyph();
    TBitBtnKind FKind = bkCustom;
    std::unique_ptr<TBitmap> FGlyph;
    TButtonLayout FLayout = blGlyphLeft;
    int FNumGlyphs = 1;
    int FMargin = -1;
    int FSpacing = 4;
};

void RegisterButtonClasses();
