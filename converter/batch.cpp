#include "converter/batch.h"

#include "common/batch_run.h"
#include "common/command_line.h"
#include "common/defstore.h"
#include "converter/conversion.h"

namespace qf {

const char* const kConverterHelp =
    "Without arguments qfconv shows its front screen: Screen, the captured screen image\n"
    "to convert. F1 converts, F10 quits.\n"
    "\n"
    "  qfconv NAME\n"
    "converts without the front screen or a terminal.\n"
    "  NAME       the image under the screen path of QF.PRM: NAME.SCR, or NAME itself\n"
    "             when it has a period (SUPPL.CAP)\n"
    "\n"
    "Every run of cells in the attribute 71h (blue on light grey) becomes a field: a date\n"
    "for \"  /  /  \", a memo for \"MEMO\", else a character field with the text shown, in\n"
    "quotes, as its initial value. NAME up to its period (SUPPL) names the definition, the\n"
    "system and its database, and must be a dBASE name: a letter, then up to 7 letters,\n"
    "digits or _.\n"
    "Written: SUPPL.FLD and SUPPL.SPM in the current directory, replacing a definition of\n"
    "that name; the image with the field cells in the normal attribute, as SUPPL.SCR under\n"
    "the screen path (where qform's F10 L SUPPL and qfcomp find it) and over the capture.\n"
    "A screen of more than 64 fields is not converted.\n"
    "Exit status: 0 converted, 1 a name that is not a dBASE name, no such image, more than\n"
    "64 fields or an image not saved, 2 bad arguments, otherwise the number of the failed\n"
    "file operation.\n";

namespace {

constexpr int kFailed = 1;

}  // namespace

int RunConverterBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string entry;
    if (auto error = ParseCommandLine(args, {}, entry)) return ReportBadArguments(err, "qfconv", *error);
    const ConversionNames names = ConversionNamesOf(entry);
    return RunReportingFileErrors(out, err, [&](std::ostream& listing, std::ostream& errors) {
        Limits limits;
        SetLimits(limits);
        ParamRecord params;
        ReadParams(params);
        UseParamDefaultsAsCurrentDirectory(params);
        ConversionReport report;
        report.converting = [&listing](const std::string& imageName) { listing << ConvertingLine(imageName) << "\n"; };
        const ConversionResult result = ConvertScreen(entry, params, limits.maxFields, report);
        switch (result.end) {
            case ConversionEnd::BadName:
                errors << "qfconv: " << SystemNameFault(names) << "; nothing was written\n";
                return kFailed;
            case ConversionEnd::ImageNotFound:
                errors << "qfconv: " << ImageNotFoundLine(names.imageName) << "\n";
                return kFailed;
            case ConversionEnd::TooManyFields:
                errors << "qfconv: " << TooManyFieldsLine(names.imageName, result.fieldCount, limits.maxFields)
                    << "; nothing was written\n";
                return kFailed;
            case ConversionEnd::ImageNotSaved:
                listing << FieldsWrittenLine(result) << "\n";
                errors << "qfconv: " << kImageNotSavedLine << " " << result.unsavedImage << "\n";
                return kFailed;
            case ConversionEnd::Converted: break;
        }
        listing << FieldsWrittenLine(result) << "\n";
        return 0;
    });
}

}  // namespace qf
