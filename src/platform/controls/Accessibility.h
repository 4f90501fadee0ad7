#pragma once
/// @file
/// The toolkit side of accessibility: one factory that turns what a control
/// says of itself (TAccessible) into Qt's accessibility objects, so screen
/// readers read Cellaris's controls through Qt's bridge (AT-SPI on Linux).

class QAccessibleInterface;
class QObject;
class QString;
class QWidget;

/// Installs the factory and the notifier; idempotent. Installed before the
/// QApplication exists, the factory is asked before Qt's own, so controls
/// built on Qt's widgets (edits, buttons) are read as the controls describe
/// themselves; installed later, those keep Qt's description.
void InstallAccessibility();

/// The factory itself, as QAccessible::installFactory takes it: an interface
/// for a control's own widget, nullptr for any other object.
QAccessibleInterface* ControlAccessibleFactory(const QString& className, QObject* object);

/// Makes a control's new window speak through its control: Qt describes a
/// widget once and keeps that, and a widget may have been described by Qt's
/// own factory while it was made (or before this factory was installed).
void AdoptAccessibleInterface(QWidget* widget);
