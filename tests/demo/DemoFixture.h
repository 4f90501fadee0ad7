#pragma once
// The fixture of the demo's window tests: the test program stands beside a
// private copy of the sample tables, the main window is shown, and every
// message the program reports is collected.
#include "DemoSupport.h"
#include "GridForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Runs the test program as if it stood beside a Data folder of its own: the
// windows compute the folder from the program's path.
class DemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        // The demo reads "Data" beside the program file; the test program
        // lives in the build tree, so give it a private copy there.
        DataDir = DataDirectory();
        QDir().mkpath(DataDir);
        const QString source =
            QStringLiteral(CELLARIS_SAMPLE_DATA) + QStringLiteral("/cellaris.sqlite");
        QFile::remove(DataDir + QStringLiteral("/cellaris.sqlite"));
        ASSERT_TRUE(QFile::copy(source, DataDir + QStringLiteral("/cellaris.sqlite")));
        Messages.clear();
        Application()->MessageSink = [this](const String& m) { Messages << m; };
        Form = new TForm_GridMain(nullptr);
        Form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
        QTest::qWait(20);
    }
    void TearDown() override {
        Free(Form);
        Application()->MessageSink = nullptr;
        QDir(DataDir).removeRecursively();
    }

    template <class T> T* Find(const char* name) {
        return qobject_cast<T*>(Form->FindComponent(QString::fromLatin1(name)));
    }
    // The window that opens modally while `action` runs: its position, then
    // it is closed.
    // Where the window `action` opens (modally) stands, read once it has
    // been active for a while, and closed then. A slow build (the sanitizer
    // one) takes longer than that to show it: the check waits for it.
    QPoint OpenedWindowPosition(const std::function<void()>& action) {
        QPoint where(-1, -1);
        QElapsedTimer since;
        since.start();
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TCustomForm* active = Screen()->ActiveForm();
            if (since.elapsed() < 300 || !active || active == Form) return;
            poll.stop();
            where = QPoint(active->Left(), active->Top());
            active->Close();
        });
        poll.start();
        action();
        poll.stop();
        return where;
    }

    QTemporaryDir Dir;
    String DataDir;
    TForm_GridMain* Form = nullptr;
    QStringList Messages;
};

// A demonstration window shown over the main window, freed with the test.
template <class TWindow> class ShownWindow {
public:
    explicit ShownWindow(TComponent* owner) : FWindow(new TWindow(owner)) {
        FWindow->Show();
        FActive = QTest::qWaitForWindowActive(FWindow->Widget());
    }
    ~ShownWindow() { Free(FWindow); }
    TWindow* operator->() const { return FWindow; }
    TWindow* get() const { return FWindow; }
    bool Active() const { return FActive; }
    template <class T> T* Find(const char* name) const {
        return qobject_cast<T*>(FWindow->FindComponent(QString::fromLatin1(name)));
    }

private:
    TWindow* FWindow;
    bool FActive = false;
};

// Answers the next modal window once it shows.
inline void AnswerModal(const std::function<void(QWidget*)>& answer) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) {
            poll->stop();
            poll->deleteLater();
            answer(modal);
        }
    });
    poll->start();
}

// Waits, up to two seconds, for `done`.
inline bool Eventually(const std::function<bool()>& done) {
    QElapsedTimer since;
    since.start();
    while (!done() && since.elapsed() < 2000)
        QTest::qWait(20);
    return done();
}
