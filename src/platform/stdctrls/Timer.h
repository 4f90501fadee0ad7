#pragma once
/// @file
/// The timer component on QTimer: OnTimer every Interval milliseconds while
/// Enabled. An interval of 0 stops it.

#include "Classes.h"
#include "TypInfo.h"

#include <memory>

class QTimer;

class TTimer : public TComponent {
    Q_OBJECT
    /// Runs the timer; OnTimer fires every Interval milliseconds while it is set.
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_CLASSINFO("default:Enabled", "True")
    /// Time in milliseconds between two OnTimer events.
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval)
    Q_CLASSINFO("default:Interval", "1000")
public:
    Q_INVOKABLE explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    int Interval() const { return FInterval; }
    /// EInvalidOperation for a negative interval.
    void SetInterval(int value);
    /// Whether the Qt timer is running.
    bool Active() const;

    TNotifyEvent OnTimer;

protected:
    virtual void Timer();

private:
    void UpdateTimer();

    bool FEnabled = true;
    int FInterval = 1000;
    std::unique_ptr<QTimer> FTimer;
};
