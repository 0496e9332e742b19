// corvane_skingen: draws every skin picture of resources/skin/pictures.txt into a folder.
//   corvane_skingen --list <pictures.txt> --out <folder>

#include "Draw.h"
#include "PictureList.h"

#include "tools/arguments/Arguments.h"

#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
    constexpr std::string_view kUsage = "usage: corvane_skingen --list <pictures.txt> --out <folder>\n";
    constexpr corvane::tools::Option kOptions[] = {{"--list", true}, {"--out", true}};
    if (const auto status = corvane::tools::CheckArguments(argc, argv, "corvane_skingen", kUsage, kOptions))
        return *status;
    // Chooses the offscreen platform only when the caller has not set one, so the tool runs
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QString list, out;
    const QStringList args = app.arguments();
    // Reads flag-value pairs from position 1; a word that is neither flag is skipped together with
    // the word after it.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--list") list = args[i + 1];
        else if (args[i] == "--out") out = args[i + 1];
    }
    if (list.isEmpty() || out.isEmpty()) {
        std::fputs(kUsage.data(), stderr);
        return 2;
    }
    QString error;
    const auto entries = skingen::ReadPictureList(list, &error);
    if (entries.empty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(out));
        return 1;
    }
    // The first failing picture stops the run with status 1; pictures already written stay in the
    // folder.
    for (const auto& e : entries) {
        // A null image or one whose size differs from the list's width and height is fatal; the
        // message falls back to a generic one when DrawPicture left error empty.
        const QImage img = skingen::DrawPicture(e, &error);
        if (img.isNull() || img.width() != e.width || img.height() != e.height) {
            std::fprintf(stderr, "%s\n", qPrintable(error.isEmpty() ? e.name + ": wrong size" : error));
            return 1;
        }
        // Written whole or not at all, so that an interrupted build leaves no broken picture.
        QSaveFile file(QDir(out).filePath(e.name));
        if (!file.open(QIODevice::WriteOnly) || !img.save(&file, "PNG") || !file.commit()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
