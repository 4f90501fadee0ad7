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
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Default READ Default WRITE SetDefault)
    Q_CLASSINFO("default:Default", "False")
    Q_PROPERTY(bool Cancel READ Cancel WRITE SetCancel)
    Q_CLASSINFO("default:Cancel", "False")
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
    Q_CLASSINFO("default:ModalResult", "0")
    Q_PROPERTY(TFont* Font READ Font)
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
    void DefaultHandler(TMessage& message) override;
    QPushButton* PushButton() const;

protected:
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
    Q_PROPERTY(Buttons::TBitBtnKind Kind READ Kind WRITE SetKind)
    Q_CLASSINFO("default:Kind", "bkCustom")
    Q_PROPERTY(TBitmap* Glyph READ Glyph)
    Q_PROPERTY(Buttons::TButtonLayout Layout READ Layout WRITE SetLayout)
    Q_CLASSINFO("default:Layout", "blGlyphLeft")
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
    Q_CLASSINFO("default:NumGlyphs", "1")
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_CLASSINFO("default:Margin", "-1")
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
