// Feeds arbitrary text to the form-resource reader. Any input must end in
// either a complete form or one EReadError, with nothing left behind; the
// writer's output of a successful read must read back to the same text.
#include "FormStream.h"
#include "TestComponents.h"

#include <QCoreApplication>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    RegisterStreamTestClasses();

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const int live = LiveWidgets();
    {
        TFormX form(nullptr);
        try {
            ReadComponentFromText(&form, text, "Fuzz.form");
            const QString written = WriteComponentToText(&form);
            TFormX again(nullptr);
            ReadComponentFromText(&again, written, "Written.form");
            if (WriteComponentToText(&again) != written) abort();
        } catch (const EReadError&) {
            if (form.ComponentCount() != 0) abort();
        }
    }
    if (LiveWidgets() != live) abort();
    return 0;
}
