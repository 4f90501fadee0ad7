#pragma once
/// @file
/// The static text control: a graphic control that paints its caption on its
/// canvas and can size itself to it.

#include "Controls.h"
#include "StdTypes.h"

class TCustomLabel : public TGraphicControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomLabel(TComponent* AOwner);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool value);
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value);

    void WndProc(TMessage& message) override;
    void Notification(TComponent* component, TOperation operation) override;
    void Loaded() override;

    // Accessibility: static text naming its FocusControl.
    TAccRole AccRole() const override { return TAccRole::StaticText; }
    const TAccessible* AccLabelFor() const override { return FFocusControl; }

protected:
    void Paint() override;
    String AccCaption() const override { return StripHotkey(Caption()); }
    /// Sizes the label to its caption when AutoSize is set; a right-justified
    /// label keeps its right edge.
    virtual void AdjustBounds();
    /// The Qt text flags of the alignment, layout, word wrap and accelerator.
    int TextFlags() const;

private:
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = true;
    TTextLayout FLayout = tlTop;
    bool FWordWrap = false;
    bool FTransparent = false;
    bool FShowAccelChar = true;
    TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
    Q_OBJECT
    /// Text shown on the label; an "&" underlines the next character as its accelerator key.
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    /// Horizontal alignment of the text in the label.
    Q_PROPERTY(Classes::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_CLASSINFO("default:Alignment", "taLeftJustify")
    /// Resizes the label to fit its caption.
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_CLASSINFO("default:AutoSize", "True")
    /// Vertical alignment of the text: top, centre or bottom.
    Q_PROPERTY(StdTypes::TTextLayout Layout READ Layout WRITE SetLayout)
    Q_CLASSINFO("default:Layout", "tlTop")
    /// Wraps the caption over several lines at word boundaries, keeping Width fixed.
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_CLASSINFO("default:WordWrap", "False")
    /// Leaves the background unpainted so that what lies behind the label shows through.
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_CLASSINFO("default:Transparent", "False")
    /// Underlines the character after "&" instead of showing the ampersand.
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
    Q_CLASSINFO("default:ShowAccelChar", "True")
    /// Control that gets the focus when the user presses the label's accelerator key.
    Q_PROPERTY(TWinControl* FocusControl READ FocusControl WRITE SetFocusControl)
    /// Background colour of the control.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clBtnFace")
    /// Takes the parent control's colour instead of Color.
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_CLASSINFO("default:ParentColor", "True")
    /// Font of the control's text.
    Q_PROPERTY(TFont* Font READ Font)
    /// Takes the parent control's font instead of Font.
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_CLASSINFO("default:ParentFont", "True")
public:
    Q_INVOKABLE explicit TLabel(TComponent* AOwner);
};
