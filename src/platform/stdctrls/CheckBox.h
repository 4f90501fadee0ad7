#pragma once
/// @file
/// The check box on QCheckBox: checked, unchecked or (with AllowGrayed)
/// grayed. Every change of state, by the user or by code, fires OnClick once.
/// A click does not move the box on by itself: it arrives as CN_COMMAND with
/// BN_CLICKED, and Toggle decides the next state (a descendant may refuse).

#include "Controls.h"
#include "StdTypes.h"

class QCheckBox;

class TCustomCheckBox : public TWinControl {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TCustomCheckBox(TComponent* AOwner);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool value);
    bool Checked() const { return FState == cbChecked; }
    void SetChecked(bool value) { SetState(value ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return FState; }
    void SetState(TCheckBoxState value);

    QCheckBox* CheckBox() const;
    void WndProc(TMessage& message) override;
    void DefaultHandler(TMessage& message) override;

    // Accessibility: checked or not, turned by its toggle action.
    TAccRole AccRole() const override { return TAccRole::CheckBox; }
    TAccStates AccState() const override;
    String AccValue() const override;
    int AccActionCount() const override { return 1; }
    String AccActionName(int index) const override { return index == 0 ? kAccToggle : ""; }
    void AccDoAction(int index) override;

protected:
    String AccCaption() const override { return StripHotkey(Caption()); }
    QWidget* CreateWindowHandle(const TCreateParams& params) override;
    void CreateHandleDone() override;
    void TextChanged() override;
    /// Moves to the next state as a click does: unchecked, grayed (when
    /// allowed), checked.
    virtual void Toggle();
    /// Take a state or AllowGrayed as given: no OnClick, and neither adjusts
    /// the other. For a box whose state mirrors a value kept elsewhere.
    void ShowState(TCheckBoxState value);
    void StoreAllowGrayed(bool value) { FAllowGrayed = value; }

private:
    void ApplyState();

    TAlignment FAlignment = taRightJustify;
    bool FAllowGrayed = false;
    TCheckBoxState FState = cbUnchecked;
};

class TCheckBox : public TCustomCheckBox {
    Q_OBJECT
    /// Text shown beside the box; an "&" underlines the next character as its accelerator key.
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    /// Puts the caption right (taRightJustify) or left (taLeftJustify) of the box.
    Q_PROPERTY(Classes::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_CLASSINFO("default:Alignment", "taRightJustify")
    /// Lets a click cycle through the grayed state as well as checked and unchecked.
    Q_PROPERTY(bool AllowGrayed READ AllowGrayed WRITE SetAllowGrayed)
    Q_CLASSINFO("default:AllowGrayed", "False")
    /// Whether the box is checked.
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked STORED false)
    /// Check state: unchecked, checked or grayed.
    Q_PROPERTY(StdTypes::TCheckBoxState State READ State WRITE SetState)
    Q_CLASSINFO("default:State", "cbUnchecked")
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
    /// Draws the control with a sunken 3D look instead of a flat one.
    Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
    Q_CLASSINFO("default:Ctl3D", "True")
    /// Takes the parent control's Ctl3D setting.
    Q_PROPERTY(bool ParentCtl3D READ ParentCtl3D WRITE SetParentCtl3D)
    Q_CLASSINFO("default:ParentCtl3D", "True")
    Q_CLASSINFO("default:TabStop", "True")
public:
    Q_INVOKABLE explicit TCheckBox(TComponent* AOwner);
};
