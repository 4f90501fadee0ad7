#pragma once
/// @file
/// Cellaris controls in an ordinary Qt widget hierarchy: the other side of the
/// translation that WindowHost does. A bridge is a QWidget that a QLayout,
/// a QMainWindow or a QDialog holds like any other; inside, the control lives
/// on a small hidden form of its own, so focus, Tab, activation and data
/// binding are those of a Cellaris form.

#include "DateTime.h"
#include "Forms.h"

#include <QDate>
#include <QPointer>
#include <QWidget>

class TBridgeForm;

/// A QWidget holding one Cellaris control.
///
/// Layouts size it from its size hints (the control's designed size); Qt's
/// Tab chain runs into the control and, from the control's last tab stop, on
/// to the next Qt widget; leaving it for another widget of the window sends
/// the control CM_EXIT as a Cellaris form would (a data-aware control posts
/// there). Qt signals report the main changes; data binding stays the
/// control's own (a TDataSource over a TTable or TQuery). Use TQtControl<T>
/// to create one.
class TQtBridge : public QWidget {
    Q_OBJECT
    /// The control's text (TControl::Text).
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)
    /// The date of a date edit; an invalid QDate for other controls.
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged)
    /// Whether a check box is checked; false for other controls.
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked NOTIFY checkedChanged)
    /// The control's ReadOnly, for controls that have one.
    Q_PROPERTY(bool readOnly READ isReadOnly WRITE setReadOnly)
public:
    explicit TQtBridge(QWidget* parent = nullptr);
    ~TQtBridge() override;

    /// The hidden form the control sits on: its owner and parent, and the
    /// owner for the components that go with it (data sources, tables, a
    /// check box floating over a grid). Destroyed with the bridge.
    TCustomForm* Form() const;
    /// The control, or nullptr once it was destroyed.
    TWinControl* WinControl() const { return FControl; }

    QString text() const;
    void setText(const QString& value);
    QDate date() const;
    void setDate(const QDate& value);
    bool isChecked() const;
    void setChecked(bool value);
    bool isReadOnly() const;
    void setReadOnly(bool value);

    /// The control's designed size: its Width and Height when it was placed,
    /// or as it set them itself since (SetBounds, AutoSize).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    /// Moves the focus to the Qt widget after (or before) this bridge in the
    /// window's Tab chain; false when there is none.
    bool FocusNextQtWidget(bool forward);

signals:
    /// The text changed, by typing or by code.
    void textChanged(const QString& text);
    /// The date of a date edit changed.
    void dateChanged(const QDate& date);
    /// A check box was checked or cleared.
    void checkedChanged(bool checked);
    /// The user's action wrote a new value into the control's data field
    /// (a lookup combo's chosen record, a search combo's found one); `value`
    /// is the field's text.
    void recordChosen(const QString& value);

protected:
    /// Places `control` (owned by Form()) in this widget.
    void Embed(TWinControl* control);

    // What the control offers beyond TControl, answered by TQtControl<T>
    // from T's own members.
    virtual bool HasDate() const { return false; }
    virtual TDateTime ControlDate() const { return 0; }
    virtual void SetControlDate(TDateTime) {}
    virtual bool HasChecked() const { return false; }
    virtual bool ControlChecked() const { return false; }
    virtual void SetControlChecked(bool) {}
    virtual bool ControlReadOnly() const { return false; }
    virtual void SetControlReadOnly(bool) {}
    // The text of the control's data field, empty without one.
    virtual QString BoundValue() const { return QString(); }

    void resizeEvent(QResizeEvent* event) override;

private:
    friend class TBridgeForm;
    // Compares what the control shows with the last report and emits the
    // signals of what changed.
    void CheckChanges(bool userAction);
    void WatchWidget();
    void ApplySizePolicy();
    void FocusChanged(QWidget* old, QWidget* now);
    struct TState {
        QString Text;
        TDateTime Date = 0;
        bool Checked = false;
        QString Bound;
    };
    TState ReadState() const;

    TBridgeForm* FForm = nullptr;
    QPointer<TWinControl> FControl;
    QPointer<QWidget> FWatched;
    QSize FDesigned;
    TState FState;
    int FDepth = 0;
    bool FUserAction = false;
    bool FPlacing = false;
};

/// A bridge that creates a control of class T on its form:
/// @code
///   auto* date = new TQtControl<TDBKalendo>;
///   date->Control()->SetDataSource(source);
///   date->Control()->SetDataField("EventDate");
///   formLayout->addRow("Date", date);
///   QObject::connect(date, &TQtBridge::dateChanged, ...);
/// @endcode
template <class T> class TQtControl : public TQtBridge {
public:
    explicit TQtControl(QWidget* parent = nullptr) : TQtBridge(parent) {
        FTyped = new T(Form());
        Embed(FTyped);
    }
    /// The control, to set its published properties and events; nullptr
    /// once it was destroyed.
    T* Control() const { return WinControl() ? FTyped : nullptr; }

protected:
    bool HasDate() const override {
        return requires(T * c) {
            c->Date();
            c->SetDate(TDateTime());
        };
    }
    TDateTime ControlDate() const override {
        if constexpr (requires(T * c) { c->Date(); })
            return Control() ? Control()->Date() : 0;
        else
            return 0;
    }
    void SetControlDate(TDateTime value) override {
        if constexpr (requires(T * c) { c->SetDate(value); })
            if (Control()) Control()->SetDate(value);
    }
    bool HasChecked() const override {
        return requires(T * c) {
            c->Checked();
            c->SetChecked(true);
        };
    }
    bool ControlChecked() const override {
        if constexpr (requires(T * c) { c->Checked(); })
            return Control() && Control()->Checked();
        else
            return false;
    }
    void SetControlChecked(bool value) override {
        if constexpr (requires(T * c) { c->SetChecked(value); })
            if (Control()) Control()->SetChecked(value);
    }
    bool ControlReadOnly() const override {
        if constexpr (requires(T * c) { c->ReadOnly(); })
            return Control() && Control()->ReadOnly();
        else
            return false;
    }
    void SetControlReadOnly(bool value) override {
        if constexpr (requires(T * c) { c->SetReadOnly(value); })
            if (Control()) Control()->SetReadOnly(value);
    }
    QString BoundValue() const override {
        if constexpr (requires(T * c) {
                          c->DataSource();
                          c->DataField();
                      }) {
            if (!Control()) return QString();
            auto* source = Control()->DataSource();
            if (!source || !source->DataSet() || !source->DataSet()->Active()) return QString();
            auto* field = source->DataSet()->FindField(Control()->DataField());
            return field ? field->AsString() : QString();
        } else {
            return QString();
        }
    }

private:
    T* FTyped = nullptr;
};
