#pragma once
/// @file
/// The classic string type, string helpers and exception classes.

#include <QString>
#include <QStringList>
#include <exception>
#include <string>
#include <vector>

using String = QString;

// ---- Exceptions -------------------------------------------------------------

class Exception : public std::exception {
public:
    explicit Exception(const String& message) : FMessage(message), FUtf8(message.toStdString()) {}
    ~Exception() override = default;
    const String& Message() const { return FMessage; }
    void SetMessage(const String& message);
    const char* what() const noexcept override { return FUtf8.c_str(); }
    virtual const char* ClassName() const { return "Exception"; }

private:
    String FMessage;
    std::string FUtf8;
};

#define CELLARIS_EXCEPTION(Name, Base)                                                             \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
        const char* ClassName() const override { return #Name; }                                   \
    };

/// The silent exception: the application's handler shows nothing for it.
CELLARIS_EXCEPTION(EAbort, Exception)
CELLARIS_EXCEPTION(EInvalidOperation, Exception)
CELLARIS_EXCEPTION(EConvertError, Exception)
CELLARIS_EXCEPTION(EListError, Exception)
CELLARIS_EXCEPTION(ERangeError, Exception)
CELLARIS_EXCEPTION(EOutOfResources, Exception)
CELLARIS_EXCEPTION(EComponentError, Exception)
CELLARIS_EXCEPTION(EReadError, Exception)
CELLARIS_EXCEPTION(EPropertyError, Exception)
CELLARIS_EXCEPTION(EResNotFound, Exception)
CELLARIS_EXCEPTION(EDatabaseError, Exception)

/// A database engine failure: the message plus the engine's error codes, the
/// most specific first.
class EDBEngineError : public EDatabaseError {
public:
    EDBEngineError(const String& message, std::vector<int> errorCodes)
        : EDatabaseError(message), FErrors(std::move(errorCodes)) {}
    const char* ClassName() const override { return "EDBEngineError"; }
    int ErrorCount() const { return int(FErrors.size()); }
    int ErrorCode(int index) const { return FErrors.at(size_t(index)); }
    const std::vector<int>& Errors() const { return FErrors; }

private:
    std::vector<int> FErrors;
};

/// Raises EAbort.
[[noreturn]] void Abort();

// ---- Conversions --------------------------------------------------------------

String IntToStr(long long value);
int StrToInt(const String& text); // EConvertError on bad text
int StrToIntDef(const String& text, int fallback);
long long StrToInt64(const String& text);
double StrToFloat(const String& text); // EConvertError on bad text
String FloatToStr(double value);
bool TryStrToInt(const String& text, int& value);
bool TryStrToFloat(const String& text, double& value);
String IntToHex(long long value, int digits);

/// printf-style formatting of the classic "%d %s %.2d %x %f" directives.
struct FormatArg {
    enum Kind { Int, Float, Text } kind;
    long long i = 0;
    double f = 0;
    String s;
    FormatArg(int v) : kind(Int), i(v) {}
    FormatArg(long v) : kind(Int), i(v) {}
    FormatArg(long long v) : kind(Int), i(v) {}
    FormatArg(unsigned v) : kind(Int), i(v) {}
    FormatArg(unsigned short v) : kind(Int), i(v) {}
    FormatArg(short v) : kind(Int), i(v) {}
    FormatArg(double v) : kind(Float), f(v) {}
    FormatArg(const String& v) : kind(Text), s(v) {}
    FormatArg(const char* v) : kind(Text), s(QString::fromUtf8(v)) {}
};
String Format(const String& format, std::initializer_list<FormatArg> args);

// ---- Comparison and case ------------------------------------------------------

int AnsiCompareText(const String& a, const String& b); // case-insensitive, locale order
int AnsiCompareStr(const String& a, const String& b);  // case-sensitive, locale order
int CompareText(const String& a, const String& b);     // ASCII case-insensitive
bool SameText(const String& a, const String& b);
String AnsiUpperCase(const String& s);
String AnsiLowerCase(const String& s);
String UpperCase(const String& s);
String LowerCase(const String& s);
String Trim(const String& s);
String TrimLeft(const String& s);
String TrimRight(const String& s);

// ---- Files --------------------------------------------------------------------

/// The directory part of a path, with its trailing separator kept.
String ExtractFilePath(const String& fileName);
/// The program's command-line arguments after its name, and the one at
/// `index` (0 is the program itself; past the end an empty string).
int ParamCount();
String ParamStr(int index);
String ExtractFileName(const String& fileName);
String IncludeTrailingPathDelimiter(const String& path);
bool DirectoryExists(const String& path);
bool FileExists(const String& path);

/// Converts for the few places that talk to C APIs.
inline std::string ToStd(const String& s) {
    return s.toStdString();
}
