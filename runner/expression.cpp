#include "runner/expression.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "runner/functions.h"
#include "runner/limits.h"

namespace qf::runner {

bool KeywordMatches(const std::string& word, const std::string& keyword) {
    if (word.size() > keyword.size() || word.empty()) return false;
    if (word.size() < keyword.size() && word.size() < 4) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(word[i])) != static_cast<unsigned char>(keyword[i])) return false;
    return true;
}

std::string CanonicalName(const std::string& name) {
    std::string upper = name.substr(0, 10);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

static bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
static bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool HasMacro(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&' && IsNameStart(text[i + 1])) return true;
    return false;
}

namespace {

struct Token {
    enum class Kind { End, Number, String, Name, Operator, DotWord } kind = Kind::End;
    std::string text;  // the operator, the name, the string's contents, the dot word in capitals
    std::size_t start = 0;
    std::size_t end = 0;
};

class Lexer {
public:
    Lexer(const std::string& text, std::size_t pos) : text_(text), pos_(pos) { advance(); }
    const Token& peek() const { return token_; }
    Token take() {
        Token taken = token_;
        advance();
        return taken;
    }
    // Where the current token starts (after blanks).
    std::size_t position() const { return token_.start; }

private:
    void advance() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
        token_ = Token{};
        token_.start = pos_;
        if (pos_ >= text_.size()) {
            token_.end = pos_;
            return;
        }
        const char c = text_[pos_];
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && pos_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
            std::size_t end = pos_;
            while (end < text_.size() && std::isdigit(static_cast<unsigned char>(text_[end]))) ++end;
            if (end < text_.size() && text_[end] == '.' && end + 1 < text_.size() &&
                std::isdigit(static_cast<unsigned char>(text_[end + 1]))) {
                ++end;
                while (end < text_.size() && std::isdigit(static_cast<unsigned char>(text_[end]))) ++end;
            } else if (end < text_.size() && text_[end] == '.' && !DotWordAt(end)) {
                ++end;  // "5." is a number
            }
            token_.kind = Token::Kind::Number;
            token_.text = text_.substr(pos_, end - pos_);
            pos_ = end;
        } else if (c == '"' || c == '\'' || c == '[') {
            const char close = c == '[' ? ']' : c;
            const std::size_t end = text_.find(close, pos_ + 1);
            if (end == std::string::npos) throw DbaseError("Unterminated string", text_.substr(pos_));
            token_.kind = Token::Kind::String;
            token_.text = text_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
        } else if (IsNameStart(c)) {
            std::size_t end = pos_;
            while (end < text_.size() && IsNameChar(text_[end])) ++end;
            token_.kind = Token::Kind::Name;
            token_.text = text_.substr(pos_, end - pos_);
            pos_ = end;
        } else if (c == '.' && DotWordAt(pos_)) {
            const std::size_t close = text_.find('.', pos_ + 1);
            token_.kind = Token::Kind::DotWord;
            token_.text = CanonicalName(text_.substr(pos_ + 1, close - pos_ - 1));
            pos_ = close + 1;
        } else {
            static const char* const kOperators[] = {"**", "->", "<>", "<=", ">=", "+", "-", "*", "/", "^", "%",
                                                     "(", ")", ",", "$", "=", "#", "<", ">", "!"};
            for (const char* op : kOperators) {
                if (text_.compare(pos_, std::char_traits<char>::length(op), op) == 0) {
                    token_.kind = Token::Kind::Operator;
                    token_.text = op;
                    pos_ += token_.text.size();
                    break;
                }
            }
            if (token_.kind == Token::Kind::End) {
                // A character no expression holds: it ends the expression before it.
                token_.kind = Token::Kind::Operator;
                token_.text = std::string(1, c);
                ++pos_;
            }
        }
        token_.end = pos_;
    }

    // .AND. .OR. .NOT. .T. .F. .Y. .N. starting at `at`.
    bool DotWordAt(std::size_t at) const {
        static const char* const kWords[] = {"AND", "OR", "NOT", "T", "F", "Y", "N"};
        const std::size_t close = text_.find('.', at + 1);
        if (close == std::string::npos) return false;
        const std::string word = CanonicalName(text_.substr(at + 1, close - at - 1));
        for (const char* w : kWords)
            if (word == w) return true;
        return false;
    }

    const std::string& text_;
    std::size_t pos_;
    Token token_;
};

ExprPtr Make(Expr e) {
    for (const ExprPtr& arg : e.args) e.depth = std::max(e.depth, arg->depth + 1);
    if (e.depth > kMaxExpressionDepth) throw DbaseError(kExpressionTooComplexMessage);
    return std::make_shared<const Expr>(std::move(e));
}

Operator OperatorOf(const std::string& op, bool unary) {
    static const std::pair<const char*, Operator> kBinary[] = {
        {"+", Operator::Add},       {"-", Operator::Subtract},      {"*", Operator::Multiply},
        {"/", Operator::Divide},    {"%", Operator::Modulo},        {"**", Operator::Power},
        {"$", Operator::Contains},  {".AND.", Operator::And},       {".OR.", Operator::Or},
        {"=", Operator::Equal},     {"<>", Operator::NotEqual},     {"<", Operator::Less},
        {">", Operator::Greater},   {"<=", Operator::LessEqual},    {">=", Operator::GreaterEqual},
    };
    if (unary) return op == ".NOT." ? Operator::Not : op == "-" ? Operator::Negate : Operator::Plus;
    for (const auto& [text, code] : kBinary)
        if (op == text) return code;
    throw DbaseError("Syntax error", op);
}

ExprPtr Binary(const std::string& op, ExprPtr left, ExprPtr right) {
    Expr e;
    e.kind = Expr::Kind::Binary;
    e.code = OperatorOf(op, false);
    e.args = {std::move(left), std::move(right)};
    return Make(std::move(e));
}

class Parser {
public:
    Parser(const std::string& text, std::size_t pos) : lexer_(text, pos) {}

    ExprPtr parse() { return orExpression(); }
    std::size_t position() const { return lexer_.position(); }

private:
    // One level deeper for parentheses, a call's arguments or a unary operator; the tree
    // depth alone would come too late for "((((...", which builds no node until its end.
    class Nested {
    public:
        explicit Nested(int& depth) : depth_(depth) {
            if (++depth_ > kMaxExpressionDepth) throw DbaseError(kExpressionTooComplexMessage);
        }
        ~Nested() { --depth_; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        int& depth_;
    };

    bool atOperator(const char* op) const {
        return lexer_.peek().kind == Token::Kind::Operator && lexer_.peek().text == op;
    }
    bool atDotWord(const char* word) const {
        return lexer_.peek().kind == Token::Kind::DotWord && lexer_.peek().text == word;
    }
    void expect(const char* op) {
        if (!atOperator(op)) throw DbaseError("Syntax error", std::string("missing ") + op);
        lexer_.take();
    }

    ExprPtr orExpression() {
        ExprPtr left = andExpression();
        while (atDotWord("OR")) {
            lexer_.take();
            left = Binary(".OR.", left, andExpression());
        }
        return left;
    }
    ExprPtr andExpression() {
        ExprPtr left = notExpression();
        while (atDotWord("AND")) {
            lexer_.take();
            left = Binary(".AND.", left, notExpression());
        }
        return left;
    }
    ExprPtr notExpression() {
        if (atDotWord("NOT") || atOperator("!")) {
            lexer_.take();
            const Nested nested(nesting_);
            Expr e;
            e.kind = Expr::Kind::Unary;
            e.code = Operator::Not;
            e.args = {notExpression()};
            return Make(std::move(e));
        }
        return relation();
    }
    ExprPtr relation() {
        ExprPtr left = sum();
        for (;;) {
            const Token& t = lexer_.peek();
            if (t.kind != Token::Kind::Operator) return left;
            std::string op = t.text;
            if (op == "#") op = "<>";
            if (op != "=" && op != "<>" && op != "<" && op != ">" && op != "<=" && op != ">=" && op != "$")
                return left;
            lexer_.take();
            left = Binary(op, left, sum());
        }
    }
    ExprPtr sum() {
        ExprPtr left = product();
        while (atOperator("+") || atOperator("-")) {
            const std::string op = lexer_.take().text;
            left = Binary(op, left, product());
        }
        return left;
    }
    ExprPtr product() {
        ExprPtr left = power();
        while (atOperator("*") || atOperator("/") || atOperator("%")) {
            const std::string op = lexer_.take().text;
            left = Binary(op, left, power());
        }
        return left;
    }
    ExprPtr power() {
        ExprPtr left = unary();
        while (atOperator("**") || atOperator("^")) {
            lexer_.take();
            left = Binary("**", left, unary());
        }
        return left;
    }
    ExprPtr unary() {
        if (atOperator("-") || atOperator("+")) {
            const Nested nested(nesting_);
            Expr e;
            e.kind = Expr::Kind::Unary;
            e.code = OperatorOf(lexer_.take().text, true);
            e.args = {unary()};
            return Make(std::move(e));
        }
        return primary();
    }
    ExprPtr primary() {
        const Token t = lexer_.peek();
        switch (t.kind) {
            case Token::Kind::Number: {
                lexer_.take();
                const std::size_t point = t.text.find('.');
                const int decimals = point == std::string::npos ? 0 : static_cast<int>(t.text.size() - point - 1);
                // A literal is shown as a result of arithmetic is: 10 wide (a blank before
                // ten digits or more), then its decimals.
                const int digits = static_cast<int>(point == std::string::npos ? t.text.size() : point);
                const int integer = digits >= kNumericWidth ? digits + 1 : kNumericWidth;
                Expr e;
                e.value = Value::Number(std::strtod(t.text.c_str(), nullptr), integer + (decimals > 0 ? decimals + 1 : 0),
                                        decimals);
                return Make(std::move(e));
            }
            case Token::Kind::String: {
                lexer_.take();
                Expr e;
                e.value = Value::Character(t.text);
                return Make(std::move(e));
            }
            case Token::Kind::DotWord: {
                if (t.text == "T" || t.text == "Y" || t.text == "F" || t.text == "N") {
                    lexer_.take();
                    Expr e;
                    e.value = Value::Logical(t.text == "T" || t.text == "Y");
                    return Make(std::move(e));
                }
                break;
            }
            case Token::Kind::Name: return name();
            case Token::Kind::Operator:
                if (t.text == "(") {
                    lexer_.take();
                    const Nested nested(nesting_);
                    ExprPtr inner = orExpression();
                    expect(")");
                    return inner;
                }
                break;
            case Token::Kind::End: break;
        }
        throw DbaseError("Syntax error", t.text);
    }
    ExprPtr name() {
        const Token t = lexer_.take();
        if (atOperator("(")) {
            lexer_.take();
            const Nested nested(nesting_);
            const FunctionInfo* function = FindFunction(t.text);
            if (!function) throw DbaseError("Unknown function", CanonicalName(t.text));
            Expr e;
            e.kind = Expr::Kind::Call;
            e.name = function->name;
            e.function = function;
            if (!atOperator(")")) {
                e.args.push_back(orExpression());
                while (atOperator(",")) {
                    lexer_.take();
                    e.args.push_back(orExpression());
                }
            }
            expect(")");
            const int count = static_cast<int>(e.args.size());
            if (count < function->minArgs || count > function->maxArgs) throw DbaseError("Syntax error", e.name);
            return Make(std::move(e));
        }
        if (atOperator("->")) {
            lexer_.take();
            if (lexer_.peek().kind != Token::Kind::Name) throw DbaseError("Syntax error", "->");
            Expr e;
            e.kind = Expr::Kind::Field;
            e.alias = CanonicalName(t.text);
            e.name = CanonicalName(lexer_.take().text);
            return Make(std::move(e));
        }
        Expr e;
        e.kind = Expr::Kind::Name;
        e.name = CanonicalName(t.text);
        return Make(std::move(e));
    }

    Lexer lexer_;
    int nesting_ = 0;
};

}  // namespace

ExprPtr ParseExpressionAt(const std::string& text, std::size_t& pos) {
    Parser parser(text, pos);
    ExprPtr expr = parser.parse();
    pos = parser.position();
    return expr;
}

ExprPtr ParseExpression(const std::string& text) {
    if (HasMacro(text)) {
        Expr e;
        e.kind = Expr::Kind::Macro;
        e.text = text;
        return std::make_shared<const Expr>(std::move(e));
    }
    std::size_t pos = 0;
    ExprPtr expr = ParseExpressionAt(text, pos);
    if (pos < text.size()) throw DbaseError("Syntax error", text.substr(pos));
    return expr;
}

}  // namespace qf::runner
