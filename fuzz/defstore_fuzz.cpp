// The record readers of the definition store: the input is read as QF.PRM, N.SPM and
// N.FLD, and each record decoded from it encodes again to a record of its size that
// decodes the same.
#include <cstdint>
#include <string>

#include "common/defstore.h"
#include "common/edit_rule.h"
#include "common/field_checks.h"
#include "common/platform/runtime_error.h"
#include "fuzz_input.h"

namespace {

template <class Record, class Encode, class Decode>
void RoundTrip(const std::string& bytes, Encode encode, Decode decode) {
    const auto padded = qf::fuzz::Padded(bytes, Record::kSize);
    const Record record = decode(padded.data());
    const qf::RecordBytes encoded = encode(record);
    qf::fuzz::Check(encoded.size() == Record::kSize);
    qf::fuzz::Check(decode(encoded.data()) == record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qf::fuzz::EnterScratchDir();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    RoundTrip<qf::ParamRecord>(bytes, qf::EncodeParams, qf::DecodeParams);
    RoundTrip<qf::SystemDef>(bytes, qf::EncodeSystem, qf::DecodeSystem);
    RoundTrip<qf::FieldDef>(bytes, qf::EncodeField, qf::DecodeField);

    qf::fuzz::WriteFile("QF.PRM", bytes);
    qf::fuzz::WriteFile("N.SPM", bytes);
    qf::fuzz::WriteFile("N.FLD", bytes);
    qf::ParamRecord params;
    qf::ReadParamsDesigner(params);
    try {
        qf::ReadParams(params);  // a short QF.PRM is a fatal read error
    } catch (const qf::RuntimeError&) {
    }
    qf::UseParamDefaultsAsCurrentDirectory(params);
    qf::SystemDef system;
    qf::ReadSystem(system, "N");
    qf::FieldTable table;
    qf::ReadFields(table, "N", size > 0 ? data[0] % (qf::kMaxFields + 1) : qf::kMaxFields);
    qf::ReadFields(table, "N");
    qf::fuzz::Check(table.fieldCount >= 0 && table.fieldCount <= qf::kMaxFields);
    // What the programs check of each field read.
    for (int n = 1; n <= table.fieldCount; ++n) {
        const qf::FieldDef& field = table.slot(n);
        qf::FieldNameFault(field.fieldName);
        qf::FieldNamed(table, field.fieldName, n);
        qf::ReadEditRule(field.editRule);
        qf::DecimalsFault(field.length, field.decimals);
    }
    return 0;
}
