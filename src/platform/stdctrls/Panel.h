#pragma once
/// @file
/// The panel: a container painted with an outer and an inner bevel, a border
/// between them and an optional caption. Its client rectangle lies inside the
/// bevels, so aligned children never cover them.

#include "Controls.h"
#include "StdTypes.h"

class TCustomPanel : public TCustomControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomPanel(TComponent* AOwner);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TPanelBevel BevelInner() const { return FBevelInner; }
    void SetBevelInner(TPanelBevel value);
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);

    /// The area inside the border and the bevels.
    TRect ClientRect() const override;

    /// A panel with a caption groups what it holds under that caption.
    TAccRole AccRole() const override {
        return Caption().isEmpty() ? TAccRole::Client : TAccRole::Grouping;
    }

protected:
    void Paint() override;
    String AccCaption() const override { return Caption(); }

private:
    void FrameChanged();

    TAlignment FAlignment = taCenter;
    TPanelBevel FBevelInner = bvNone;
    TPanelBevel FBevelOuter = bvRaised;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
    TBorderStyle FBorderStyle = bsNone;
};

class TPanel : public TCustomPanel {
    Q_OBJECT
    /// Text shown in the middle of the panel.
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    /// Horizontal alignment of the caption.
    Q_PROPERTY(Classes::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_CLASSINFO("default:Alignment", "taCenter")
    /// Style of the inner bevel: bvNone, bvLowered or bvRaised.
    Q_PROPERTY(StdTypes::TBevelCut BevelInner READ BevelInner WRITE SetBevelInner)
    Q_CLASSINFO("default:BevelInner", "bvNone")
    /// Style of the outer bevel: bvNone, bvLowered or bvRaised.
    Q_PROPERTY(StdTypes::TBevelCut BevelOuter READ BevelOuter WRITE SetBevelOuter)
    Q_CLASSINFO("default:BevelOuter", "bvRaised")
    /// Width in pixels of each bevel.
    Q_PROPERTY(int BevelWidth READ BevelWidth WRITE SetBevelWidth)
    Q_CLASSINFO("default:BevelWidth", "1")
    /// Space in pixels between the outer and the inner bevel.
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
    Q_CLASSINFO("default:BorderWidth", "0")
    /// Draws a single-line border around the control (bsSingle) or none (bsNone).
    Q_PROPERTY(Controls::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_CLASSINFO("default:BorderStyle", "bsNone")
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
    Q_INVOKABLE explicit TPanel(TComponent* AOwner);
};
