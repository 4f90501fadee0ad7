/*
 * Sends accessibility notifications to one process-wide notifier, dropping them until
 * SetAccNotifier installs one. Also strips hotkey ampersands from captions so they read as plain
 * text.
 */
#include "Accessible.h"

namespace {
TAccNotifier gNotifier = nullptr;
}

void SetAccNotifier(TAccNotifier notifier) {
    gNotifier = notifier;
}

void TAccessible::AccNotify(TAccEvent event, int row, int col) const {
    if (gNotifier) gNotifier(this, event, row, col);
}

String StripHotkey(const String& caption) {
    String result;
    result.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            result += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
            result += '&';
            ++i;
        }
    }
    return result;
}
