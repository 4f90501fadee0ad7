#pragma once
/// @file
/// The text form of a form resource, parsed into a tree before any component
/// is created, and printed back from such a tree.
///
///   object Form1: TForm1
///     Caption = 'Cellaris'
///     Font.Height = -13
///     Items.Strings = ('a' 'b')
///     Options = [goEditing, goTabs]
///     object Button1: TButton
///       OnClick = Button1Click
///     end
///   end

#include "TypInfo.h"

#include <memory>

struct TFormProperty {
    String Path; // "Font.Height"
    TFormValue Value;
    int Line = 0;
};

struct TFormObject {
    String Name;
    String ClassName;
    int Line = 0;
    std::vector<TFormProperty> Properties;
    std::vector<std::unique_ptr<TFormObject>> Children;
};

/// Raises EReadError naming `resourceName` and the line of the fault.
std::unique_ptr<TFormObject> ParseForm(const String& text, const String& resourceName);
/// A single value in form syntax ("clBtnFace", "[a, b]", "'x'").
TFormValue ParseFormValue(const String& text);

String PrintFormValue(const TFormValue& value, int indent);
String PrintForm(const TFormObject& root);

/// Error text shared by the parser and the reader.
String FormErrorText(const String& resourceName, int line, const String& message);
