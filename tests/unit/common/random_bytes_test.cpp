// Whatever the bytes of a stored file, a key sequence or a caller's arguments, the
// readers and the editor stay inside their buffers (the sanitizer build checks it) and
// keep their own rules. Seeds are fixed, so a failure repeats.
#include <curses.h>
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include "common/defstore.h"
#include "common/line_editor.h"
#include "common/platform/cp437.h"
#include "common/platform/key_decoder.h"
#include "common/platform/runtime_error.h"
#include "common/platform/scripted_console.h"
#include "common/screen.h"
#include "tests/support/scratch_dir.h"

namespace qf {
namespace {

using testing::ScratchDir;

class RandomBytes {
public:
    // A test draws everything from one engine, so a run repeats only while the order of the draws
    // is the same. A draw added in the middle changes all the data after it.
    explicit RandomBytes(unsigned seed) : engine_(seed) {}
    // Both ends can come up, so an index needs size - 1 as its upper end, and low must not exceed
    // high.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }
    std::string bytes(std::size_t count) {
        std::string text(count, '\0');
        // Drawn as an int and then cast, since the standard distribution does not accept character
        // types.
        for (char& c : text) c = static_cast<char>(between(0, 255));
        return text;
    }
    // Bytes that favour what the readers look at: small length bytes and digits.
    std::string recordish(std::size_t count) {
        std::string text = bytes(count);
        // About one byte in four is replaced, half of these by a digit character and half by a
        // value from 0 to 9. Purely random bytes would seldom be a short length or a digit.
        for (char& c : text)
            if (between(0, 3) == 0) c = static_cast<char>(between(0, 1) ? between('0', '9') : between(0, 9));
        return text;
    }

private:
    std::mt19937 engine_;
};

// N is taken from the argument, so each text is checked against its own capacity. A random length
// byte can be as high as 255, far more than a short text can hold.
template <std::size_t N>
void ExpectWithinCapacity(const CountedString<N>& text) {
    EXPECT_LE(text.size(), N);
}

TEST(RandomBytes, RecordDecodersKeepEveryTextWithinItsCapacity) {
    RandomBytes random(1987);
    for (int round = 0; round < 300; ++round) {
        const std::string param = random.recordish(ParamRecord::kSize);
        const ParamRecord p = DecodeParams(reinterpret_cast<const std::uint8_t*>(param.data()));
        ExpectWithinCapacity(p.lastScreen);
        ExpectWithinCapacity(p.programPath);
        EXPECT_EQ(EncodeParams(p).size(), ParamRecord::kSize);
        // Compares decoded records, not bytes: the first decoding may drop something, such as an
        // excessive length, but encoding and decoding again must not change the record any
        // further.
        EXPECT_EQ(DecodeParams(EncodeParams(p).data()), p);

        const std::string system = random.recordish(SystemDef::kSize);
        const SystemDef s = DecodeSystem(reinterpret_cast<const std::uint8_t*>(system.data()));
        ExpectWithinCapacity(s.systemDescription);
        for (const auto& flag : s.moduleFlags) ExpectWithinCapacity(flag);
        for (const auto& file : s.files) ExpectWithinCapacity(file.recordNoun);
        EXPECT_EQ(EncodeSystem(s).size(), SystemDef::kSize);
        EXPECT_EQ(DecodeSystem(EncodeSystem(s).data()), s);

        const std::string field = random.recordish(FieldDef::kSize);
        const FieldDef f = DecodeField(reinterpret_cast<const std::uint8_t*>(field.data()));
        ExpectWithinCapacity(f.fieldName);
        ExpectWithinCapacity(f.calculation);
        // The length is the single byte at offset 408 and comes through as it is, with no limit
        // applied.
        EXPECT_EQ(f.length, static_cast<std::uint8_t>(field[408]));
        EXPECT_EQ(EncodeField(f).size(), FieldDef::kSize);
        EXPECT_EQ(DecodeField(EncodeField(f).data()), f);
    }
}

TEST(RandomBytes, DefinitionFilesOfAnyLengthAndContent) {
    ScratchDir dir;
    RandomBytes random(2003);
    for (int round = 0; round < 60; ++round) {
        // Up to 66 whole records and an incomplete one, so the size passes the table's limit of 64
        // and need not be a multiple of 409. A size of 1000 gives 2 fields and 182 bytes left
        // over; 27402 would give 66, held at 64.
        const std::size_t size = static_cast<std::size_t>(random.between(0, 66 * 409 + 408));
        ScratchDir::Write("R.FLD", random.recordish(size));
        FieldTable table;
        ReadFields(table, "R");
        EXPECT_EQ(table.fieldCount, std::min<int>(static_cast<int>(size / 409), 64)) << size;
        // The digit and the flag must agree: a blank means that there are no key fields, a digit
        // that there are some.
        EXPECT_TRUE(table.highestKeyDigit == ' ' || (table.highestKeyDigit >= '0' && table.highestKeyDigit <= '9'));
        EXPECT_EQ(table.hasKeyFields, table.highestKeyDigit != ' ');
        for (const auto& name : table.keyFieldNames) ExpectWithinCapacity(name);

        // Any length is accepted here, even an empty file. An exception from ReadSystem would fail
        // the test.
        ScratchDir::Write("R.SPM", random.recordish(static_cast<std::size_t>(random.between(0, 800))));
        SystemDef system;
        ReadSystem(system, "R");
        ExpectWithinCapacity(system.files[7].fileNoun);

        const std::size_t paramSize = static_cast<std::size_t>(random.between(0, 120));
        ScratchDir::Write("QF.PRM", random.recordish(paramSize));
        ParamRecord params;
        // Unlike ReadParams below, this reader must cope with a file that is too short and may not
        // throw.
        EXPECT_LE(ReadParamsDesigner(params).size(), 8u);
        // A file shorter than one record is an error; one of exactly that size or longer is read,
        // and the bytes after the record do no harm.
        if (paramSize < ParamRecord::kSize)
            EXPECT_THROW(ReadParams(params), RuntimeError);
        else
            EXPECT_EQ(ReadParams(params), params.lastScreen.str());

        // The sizes lie on both sides of 3840: a file of 3839 bytes must be refused, one of 3840
        // or more loaded.
        const std::size_t imageSize = static_cast<std::size_t>(random.between(3800, 3900));
        ScratchDir::Write("R.SCR", random.bytes(imageSize));
        ScreenImage image;
        EXPECT_EQ(LoadScreenFile("R.SCR", image), imageSize >= 3840);
    }
}

// Terminal input of any kind: characters anywhere in Unicode, curses codes known and
// unknown, lone escapes and broken sequences.
class RandomInput : public TerminalInputSource {
public:
    explicit RandomInput(std::deque<TerminalInput> inputs) : inputs_(std::move(inputs)) {}
    // Whether the caller waits makes no difference, as there are no pauses: what follows an Esc
    // has already arrived.
    std::optional<TerminalInput> get(bool) override {
        if (inputs_.empty()) return std::nullopt;
        TerminalInput input = inputs_.front();
        inputs_.pop_front();
        return input;
    }
    // Goes back to the front of the same queue, so it is the next input read and empty() counts it
    // again.
    void unget(const TerminalInput& input) override { inputs_.push_front(input); }
    bool empty() const { return inputs_.empty(); }

private:
    std::deque<TerminalInput> inputs_;
};

TEST(RandomBytes, KeyDecoderTakesAnyTerminalInput) {
    RandomBytes random(25);
    const TerminalKeyMap noMap;
    // Characters that can open, continue or close an escape sequence, so that half-finished and
    // odd ones turn up often.
    const char pieces[] = "\x1B[O;~0123456789ABCDPQRSxz\x7F\x08";
    for (int round = 0; round < 300; ++round) {
        std::deque<TerminalInput> inputs;
        const int count = random.between(1, 12);
        for (int i = 0; i < count; ++i) {
            switch (random.between(0, 3)) {
                // sizeof counts the closing null character, and between includes its upper end, so
                // the last usable index is sizeof - 2.
                case 0: inputs.push_back(TerminalInput::Char(pieces[random.between(0, sizeof pieces - 2)])); break;
                case 1: inputs.push_back(TerminalInput::Char(random.between(0, 0x10FFFF))); break;
                case 2: inputs.push_back(TerminalInput::Char(random.between(0, 255))); break;
                // The range goes 100 past KEY_MAX, so codes that curses does not define come up as
                // well.
                default: inputs.push_back(TerminalInput::Code(random.between(KEY_MIN, KEY_MAX + 100))); break;
            }
        }
        RandomInput source(std::move(inputs));
        for (int reads = 0; !source.empty(); ++reads) {
            // A decoder that put back all it had read would keep this loop running forever; the
            // limit turns that into a failure.
            ASSERT_LE(reads, count);  // every read takes at least one input
            if (std::optional<Key> key = DecodeKey(source, noMap)) {
                // Extended keys other than kBadKey carry a character derived from their code: code
                // 25 goes with C8h + 25 = E1h.
                if (key->extended && key->code != kBadKey) {
                    EXPECT_EQ(key->character, 0xC8 + key->code);
                }
                EXPECT_LE(key->code, 25);
                // A plain key has code 0, so a code other than 0 must belong to an extended key.
                EXPECT_TRUE(key->extended || key->code == 0);
            }
        }
    }
}

TEST(RandomBytes, TextDecodersAcceptOrRefuseCleanly) {
    RandomBytes random(437);
    for (int round = 0; round < 500; ++round) {
        const std::string text = random.bytes(static_cast<std::size_t>(random.between(0, 12)));
        // Refusing the text with invalid_argument is as good as accepting it. Any other exception
        // leaves the test body and fails it.
        try {
            Utf8ToCp437(text);
        } catch (const std::invalid_argument&) {
        }
        std::string script;
        // The literal has 15 characters, indexes 0 to 14. They are the parts of key names and
        // waits, mixed so that braces are often left open or empty.
        for (int i = random.between(0, 10); i > 0; --i)
            script += "{}abF1C-x0 wait"[random.between(0, 14)];
        try {
            ParseKeyScript(script);
        } catch (const std::invalid_argument&) {
        }
    }
}

TEST(RandomBytes, EditorWithAnyPictureWidthStartAndKeys) {
    RandomBytes random(99);
    const std::string pictureCharacters = "XAUL98#/-() .";
    const std::string keyScripts[] = {"a", "Z", "5", " ", ".", "{BS}", "{Del}", "{Left}", "{Right}", "{xE9}", "{x7F}"};
    for (int round = 0; round < 400; ++round) {
        ScriptedConsole console;
        Screen screen{console};
        for (int i = random.between(0, 30); i > 0; --i)
            console.addKeys(keyScripts[random.between(0, static_cast<int>(std::size(keyScripts)) - 1)]);
        // Either of these keys ends an edit, so the script cannot run out first. If the edit ends
        // earlier, the rest stays unread.
        console.addKeys(random.between(0, 1) ? "{Enter}" : "{F10}");
        // The picture is 0 to 90 characters long whatever the width, so it may be empty, too short
        // or too long for the field.
        std::string picture;
        for (int i = random.between(0, 90); i > 0; --i)
            picture += pictureCharacters[static_cast<std::size_t>(random.between(0, static_cast<int>(pictureCharacters.size()) - 1))];
        std::string value = random.bytes(static_cast<std::size_t>(random.between(0, 100)));
        const int width = random.between(0, 90);
        // Rows and columns reach past the edges of the screen on both sides.
        const int row = random.between(-2, 27);
        const int column = random.between(-2, 83);
        Key key;
        // Even rounds edit text, odd rounds a number.
        if (round % 2 == 0) {
            EditField(screen, row, column, value, width, picture, random.between(-1, 92), key);
            // The value ends up exactly as long as the width after it is brought into 0 to 80: a
            // width of 87 gives 80, and 0 gives an empty value. This holds for any picture and
            // start position.
            EXPECT_EQ(value.size(), static_cast<std::size_t>(std::clamp(width, 0, 80)));
        } else {
            auto number = static_cast<std::int16_t>(random.between(-32768, 32767));
            // There is no result to predict here; the call has to return without an exception and
            // stay inside its buffers.
            EditNumber(screen, row, column, number, width, picture, key);
        }
    }
}

}  // namespace
}  // namespace qf
