#pragma once
// One conversion of a captured screen image into a definition, without any screen of
// its own: the file names taken from the Screen entry, the image scanned for its runs of
// field cells, the .FLD and .SPM written and the image saved back with the field cells in
// the normal attribute. What the user sees goes through ConversionReport, so the same
// run serves the front screen and the command line.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/defstore.h"
#include "common/screen.h"

namespace qf {

// A cell of a captured screen belongs to a field exactly when it has this attribute.
inline constexpr std::uint8_t kCapturedFieldAttr = 0x71;

// The names one Screen entry stands for. A drive or directory typed in front of the name
// stays in the file names; the period that starts an extension is looked for after it.
struct ConversionNames {
    std::string screenName;       // the entry trimmed
    std::string imageName;        // the screen name, with ".SCR" unless its name has a period
    std::string prefix;           // the screen name up to that period: NAME.FLD, NAME.SPM
    std::string definitionImage;  // prefix + ".SCR": the image the designer loads
    std::string systemName;       // the name of the prefix: systemName and databaseName
    // The converted image is saved twice when the capture is not the definition's image.
    bool SavedTwice() const;
};
ConversionNames ConversionNamesOf(const std::string& screenEntry);

// Why the system name cannot name a dBASE system and database, as the line that says so
// ("" when it can): it must be a letter, then up to 7 letters, digits or _.
std::string SystemNameFault(const ConversionNames& names);

// The SystemDef of a converted screen: the system and its one database named systemName,
// "1987", blank texts and file slots, every module flag "Y".
SystemDef ConvertedSystem(const std::string& systemName);

// The runs of field cells on the image (a run never continues onto the next row).
int CountFieldRuns(const ScreenImage& image);

// Makes the field that starts at (row, column) of the image: its cells take the normal
// attribute, `table` gets it as its next slot (the defaults of ResetFieldDef, then its
// place and the type its text shows) and `marked` is told of each cell. Returns the first
// column after the field.
int ExtractField(ScreenImage& image, int row, int column, FieldTable& table, const SystemDef& system,
                 const std::function<void(int row, int column)>& marked);
// Every field of the image in reading order, into `table` from slot 1 on (fieldCount 0 at
// the start). The caller makes sure there are no more runs than the table holds.
void ScanScreen(ScreenImage& image, FieldTable& table, const SystemDef& system,
                const std::function<void(int row, int column)>& marked);

// What a conversion shows as it goes; every hook may be left empty.
struct ConversionReport {
    std::function<void(const std::string& imageName)> converting;  // the image was loaded
    std::function<void(const ScreenImage& image)> loaded;          // before the scan
    std::function<void(int row, int column)> marked;               // a field cell was found
    std::function<void()> written;                                 // the .FLD and .SPM are
};

enum class ConversionEnd {
    Converted,      // definition written, image saved
    BadName,        // the entry names no dBASE system: nothing read or written
    ImageNotFound,  // nothing written
    TooManyFields,  // more runs than the table holds: nothing written
    ImageNotSaved,  // .FLD and .SPM written, an image not saved (the capture left as captured)
};
struct ConversionResult {
    ConversionEnd end = ConversionEnd::Converted;
    int fieldCount = 0;                    // the fields written, or found when there were too many
    std::vector<std::string> filesWritten;  // the definition's files, in the order written
    std::string unsavedImage;              // ImageNotSaved: the image file that was not saved
};

// The whole conversion of the Screen entry: the image read under the screen path of
// `params`, the .FLD and .SPM written under the prefix as it stands (the current directory
// unless it names another), the converted image saved as the definition's image under
// the screen path and then over the capture (a capture longer than the 24 rows keeps the
// bytes after them), each file replaced whole. A failure to write the .FLD or .SPM throws
// RuntimeError.
ConversionResult ConvertScreen(const std::string& screenEntry, const ParamRecord& params, int maxFields,
                               const ConversionReport& report);

// The lines of the failures.
std::string ImageNotFoundLine(const std::string& imageName);
std::string TooManyFieldsLine(const std::string& imageName, int fieldCount, int maxFields);
extern const char* const kImageNotSavedLine;
// "Converting " + the image name, as the run shows it.
std::string ConvertingLine(const std::string& imageName);
// "2 fields converted into ORDERS. Press any key.", the front screen's last line.
std::string ConvertedLine(int fieldCount, const std::string& prefix);
// "2 fields written to ORDERS.FLD and ORDERS.SPM" (the files of the result).
std::string FieldsWrittenLine(const ConversionResult& result);

}  // namespace qf
