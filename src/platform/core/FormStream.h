#pragma once
/// @file
/// Reading components from form resources and writing them back.

#include "FormParser.h"

/// Reads the form resource `text` into `root`, which must be of the class the
/// resource names. Child components are created by class name, owned by
/// `root`, and nested under their enclosing object. Properties are set in
/// file order while every component is in csLoading and csReading; then
/// component references are resolved, events are bound to `root`'s handlers
/// and Loaded is called on each component in creation order.
///
/// A malformed resource raises EReadError naming the resource, the line and the
/// property; every component created by the failed read is destroyed again.
void ReadComponentFromText(TComponent* root, const String& text, const String& resourceName);

/// Reads the resource file `path` (a Qt resource such as ":/forms/GridForm.form"
/// or a file) into `root`.
void ReadComponentRes(TComponent* root, const String& path);

/// Creates a component of the resource's root class, owned by `owner`, and
/// reads the resource into it.
TComponent* CreateComponentFromText(const String& text, const String& resourceName,
                                    TComponent* owner);

/// The text form of `root` and everything it owns; values equal to their
/// declared defaults are omitted.
String WriteComponentToText(TComponent* root);

/// Roots that were read from form resources and are still alive; references
/// of the form "Form2.Table1" resolve through them.
TComponent* FindGlobalComponent(const String& name);
