/*
 * Keeps a QTimer whose timeout runs Timer() through RunGuarded, and Timer() raises OnTimer unless
 * the component is still loading. SetEnabled and SetInterval store their value and call
 * UpdateTimer, which starts the Qt timer only while enabled with a positive interval and stops it
 * otherwise. The constructor calls UpdateTimer, so the defaults (enabled, 1000 ms) start it at
 * once.
 */
#include "Timer.h"

#include "Forms.h"

#include <QTimer>

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FTimer(std::make_unique<QTimer>()) {
    QObject::connect(FTimer.get(), &QTimer::timeout, FTimer.get(),
                     [this] { RunGuarded([this] { Timer(); }); });
    PublishEvent("OnTimer", OnTimer);
    UpdateTimer();
}

TTimer::~TTimer() {
    FTimer->stop();
}

void TTimer::UpdateTimer() {
    if (FEnabled && FInterval > 0)
        FTimer->start(FInterval);
    else
        FTimer->stop();
}

bool TTimer::Active() const {
    return FTimer->isActive();
}

void TTimer::SetEnabled(bool value) {
    if (FEnabled == value) return;
    FEnabled = value;
    UpdateTimer();
}

void TTimer::SetInterval(int value) {
    if (value < 0)
        throw EInvalidOperation(QStringLiteral("Interval cannot be negative (got %1)").arg(value));
    if (FInterval == value) return;
    FInterval = value;
    UpdateTimer();
}

void TTimer::Timer() {
    // A timer whose owner is still being read waits for its handlers.
    if (ComponentState().Contains(csLoading)) return;
    OnTimer(this);
}
