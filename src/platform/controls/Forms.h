#pragma once
/// @file
/// Forms, the screen and the application object.

#include "Controls.h"

#include <QCursor>
#include <QPointer>
#include <map>

class QApplication;
class QEventLoop;

namespace Forms {
Q_NAMESPACE
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
Q_ENUM_NS(TPosition)
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
Q_ENUM_NS(TFormStyle)
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
Q_ENUM_NS(TBorderIcon)
enum TCloseAction { caNone, caHide, caFree, caMinimize };
Q_ENUM_NS(TCloseAction)
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
Q_ENUM_NS(TWindowState)
} // namespace Forms
using namespace Forms;
using TBorderIcons = TSet<TBorderIcon>;
using TCloseEvent = TEvent<TObject*, TCloseAction&>;
using TCloseQueryEvent = TEvent<TObject*, bool&>;

class TCustomForm : public TWinControl {
    Q_OBJECT
    /// Text in the form's title bar.
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    /// Width in pixels of the form's client area, without borders.
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth STORED false)
    /// Height in pixels of the form's client area, without border and title bar.
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight STORED false)
    /// Background colour of the form.
    Q_PROPERTY(TColor Color READ Color WRITE SetColor)
    Q_CLASSINFO("default:Color", "clBtnFace")
    /// Font of the form, taken by every control whose ParentFont is set.
    Q_PROPERTY(TFont* Font READ Font)
    /// Frame of the form: sizeable, single, dialog, tool window or none.
    Q_PROPERTY(Controls::TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_CLASSINFO("default:BorderStyle", "bsSizeable")
    /// Buttons shown in the title bar: system menu, minimize, maximize and help.
    Q_PROPERTY(TBorderIcons BorderIcons READ BorderIcons WRITE SetBorderIcons)
    Q_CLASSINFO("default:BorderIcons", "[biSystemMenu, biMinimize, biMaximize]")
    /// Where the form appears: as designed, at the screen centre, or placed by the system.
    Q_PROPERTY(Forms::TPosition Position READ Position WRITE SetPosition)
    Q_CLASSINFO("default:Position", "poDesigned")
    /// Whether the form is normal, stays on top, or is an MDI parent or child.
    Q_PROPERTY(Forms::TFormStyle FormStyle READ FormStyle WRITE SetFormStyle)
    Q_CLASSINFO("default:FormStyle", "fsNormal")
    /// Screen resolution the form was designed at; Scaled rescales the form from it.
    Q_PROPERTY(int PixelsPerInch READ PixelsPerInch WRITE SetPixelsPerInch)
    Q_CLASSINFO("default:PixelsPerInch", "96")
    /// Lets the form see keystrokes before the focused control does.
    Q_PROPERTY(bool KeyPreview READ KeyPreview WRITE SetKeyPreview)
    Q_CLASSINFO("default:KeyPreview", "False")
    /// Control that has the focus when the form is shown.
    Q_PROPERTY(TWinControl* ActiveControl READ ActiveControl WRITE SetActiveControl)
    /// Font height the form was designed with, used when it is scaled.
    Q_PROPERTY(int TextHeight READ TextHeightValue WRITE SetTextHeightValue STORED false)
    /// Rescales the form when the screen resolution differs from PixelsPerInch.
    Q_PROPERTY(bool Scaled READ Scaled WRITE SetScaled)
    Q_CLASSINFO("default:Scaled", "True")
    Q_CLASSINFO("default:Visible", "False")
public:
    Q_INVOKABLE explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    /// Reads the form's resource (":/forms/<name>.form" or a file path).
    void LoadFromResource(const String& path);

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    /// A window the user cannot resize still takes the size code gives it.
    void SetBounds(int left, int top, int width, int height) override;
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    TFormStyle FormStyle() const { return FFormStyle; }
    void SetFormStyle(TFormStyle value);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value);
    bool KeyPreview() const { return FKeyPreview; }
    void SetKeyPreview(bool value) { FKeyPreview = value; }
    bool Scaled() const { return FScaled; }
    void SetScaled(bool value) { FScaled = value; }
    int TextHeightValue() const { return 0; }
    void SetTextHeightValue(int) {}

    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* control);
    /// Moves the focus record to `control`, sending CM_EXIT along the chain
    /// that loses it and CM_ENTER along the chain that gains it.
    bool SetFocusedControl(TWinControl* control);
    void ControlDestroyed(TWinControl* control);
    void FocusControl(TWinControl* control);

    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value);
    TModalResult ShowModal();
    void Show();
    void Close();
    void Release();
    bool Active() const;

    TNotifyEvent OnCreate;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    void WndProc(TMessage& message) override;
    void Loaded() override;
    /// OnDestroy runs here, while the form's handlers still exist.
    void BeforeDestruction() override { DoDestroy(); }

    /// A modal form is read as a dialog, any other as a window.
    TAccRole AccRole() const override { return FModalLoop ? TAccRole::Dialog : TAccRole::Window; }

protected:
    /// The component of this form named `name`, of class T; raises
    /// EComponentError when the form resource has no such component.
    template <class T> T* Required(const char* name) const {
        auto* found = qobject_cast<T*>(FindComponent(QString::fromLatin1(name)));
        if (!found)
            throw EComponentError(QStringLiteral("%1 has no %2 named %3")
                                      .arg(ClassName(),
                                           QString::fromLatin1(T::staticMetaObject.className()),
                                           QString::fromLatin1(name)));
        return found;
    }

    void CreateParams(TCreateParams& params) override;
    QWidget* CreateWindowHandle(const TCreateParams& params) override;
    void CreateHandleDone() override;
    bool IsForm() const override { return true; }
    String AccCaption() const override { return Caption(); }
    virtual void DoCreate();
    virtual void DoDestroy();
    virtual void Activate();
    virtual bool CloseQuery();
    void DoClose(TCloseAction& action);

private:
    friend class TWindowHost;
    void ApplyWindowFlags();
    void CenterOnScreen();
    bool HandleDialogKey(TMessage& m);

    TFormBorderStyle FBorderStyle = bsSizeable;
    TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TPosition FPosition = poDesigned;
    TFormStyle FFormStyle = fsNormal;
    int FPixelsPerInch = 96;
    bool FKeyPreview = false;
    bool FScaled = true;
    TWinControl* FActiveControl = nullptr;
    TWinControl* FFocusedControl = nullptr;
    TModalResult FModalResult = mrNone;
    QEventLoop* FModalLoop = nullptr;
    bool FDestroyCalled = false;
    bool FCreated = false;
};

class TForm : public TCustomForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TForm(TComponent* AOwner);
};

class TScreen : public TComponent {
    Q_OBJECT
public:
    explicit TScreen(TComponent* AOwner);
    /// Cursor shapes by index; programs may install their own (index 18).
    QCursor CursorShape(TCursor index) const;
    void SetCursorShape(TCursor index, const QCursor& cursor);
    TCursor Cursor() const { return FCursor; }
    /// A cursor other than crDefault overrides every window's (the hourglass).
    void SetCursor(TCursor value);
    int Width() const;
    int Height() const;
    TCustomForm* ActiveForm() const;
    TWinControl* ActiveControl() const;
    int FormCount() const { return int(FForms.size()); }
    TCustomForm* Forms(int index) const { return FForms.at(size_t(index)); }
    void AddForm(TCustomForm* form) { FForms.push_back(form); }
    void RemoveForm(TCustomForm* form);
    /// The window system activated `form`'s window. The form is activated
    /// (CM_ACTIVATE, and CM_DEACTIVATE to the form that had the activation)
    /// only when the activation comes from another form of the program: the
    /// return from a message box or from another program activates nothing.
    void FormWindowActivated(TCustomForm* form);

private:
    std::map<int, QCursor> FCursors;
    QPointer<TCustomForm> FActivatedForm;
    TCursor FCursor = crDefault;
    std::vector<TCustomForm*> FForms;
};

using TExceptionEvent = TEvent<TObject*, const Exception&>;

class TApplication : public TComponent {
    Q_OBJECT
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;
    /// Starts the application: the Qt application object for this process and
    /// the platform's registries.
    void Initialize(int& argc, char** argv);
    /// Creates a form of class T owned by the application; the first one
    /// becomes the main form.
    template <class T> void CreateForm(T*& reference) {
        reference = new T(this);
        if (!FMainForm) FMainForm = reference;
    }
    void Run();
    void ProcessMessages();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    String ExeName() const;
    TCustomForm* MainForm() const { return FMainForm; }
    /// Shows the message of any exception except EAbort in a message box.
    void HandleException(const std::exception& e);
    void ShowException(const Exception& e);
    String Title() const { return FTitle; }
    void SetTitle(const String& value) { FTitle = value; }

    /// Tests can see the messages that would be shown instead of a blocking box.
    std::function<void(const String&)> MessageSink;
    TExceptionEvent OnException;

private:
    std::unique_ptr<QApplication> FQtApplication;
    TCustomForm* FMainForm = nullptr;
    bool FTerminated = false;
    String FTitle = QStringLiteral("Cellaris");
};

TApplication* Application();
TScreen* Screen();
/// Runs `step`; an exception becomes Application()->HandleException.
void RunGuarded(const std::function<void()>& step);
