// The .rc reader: preprocessor, tokens, expressions and statements.
#include "rc/RcParser.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "rc/RcSymbols.h"

namespace rc {

// Upper-casing here lets operator== compare the text directly, so Logo and LOGO are one name. The
// cast to unsigned char is needed because toupper is undefined for negative values, which bytes
// above 127 would give where char is signed.
Name Name::Text(std::string value) {
    for (char& c : value) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Name{false, 0, std::move(value)};
}

// Compares just the field that the kind uses. An id never equals a text, so id 5 and the text "5"
// are different names.
bool Name::operator==(const Name& other) const {
    return isId == other.isId && (isId ? id == other.id : text == other.text);
}

// The returned function owns its copy of the folder list, so it can outlive the caller's vector.
// It tries the including file's folder first, then the search folders in their given order, and
// the first file that opens wins. On failure `resolved` and `text` are left as they were.
SourceReader FileSystemReader(std::vector<std::string> searchFolders) {
    return [folders = std::move(searchFolders)](const std::string& path, const std::string& fromFolder,
                                                std::string& resolved, std::string& text) {
        std::vector<std::string> candidates;
        std::string unixPath = path;
        // Done before the test for a leading slash, so paths written with Windows separators open
        // on Linux and "\x" counts as absolute too.
        std::replace(unixPath.begin(), unixPath.end(), '\\', '/');
        if (!unixPath.empty() && unixPath[0] == '/') {
            candidates.push_back(unixPath);
        } else {
            // An empty folder means the including file was named without one, so the path is used
            // relative to the current directory. Putting "/" in front would turn it into an
            // absolute path.
            candidates.push_back(fromFolder.empty() ? unixPath : fromFolder + "/" + unixPath);
            for (const auto& folder : folders) candidates.push_back(folder + "/" + unixPath);
        }
        for (const auto& candidate : candidates) {
            // Binary mode hands over the bytes unchanged; StripComments deals with carriage
            // returns later.
            std::ifstream in(candidate, std::ios::binary);
            if (!in) continue;
            std::ostringstream all;
            all << in.rdbuf();
            resolved = candidate;
            text = all.str();
            return true;
        }
        return false;
    };
}

namespace {

// ---------------------------------------------------------------------------------------------- tokens

enum class Kind { Number, String, Ident, Punct, End };

// The unit passed from Tokenize through macro expansion to the parser. `text` is empty for
// numbers, and `value` has a meaning for numbers alone.
struct Token {
    Kind kind = Kind::End;
    std::string text;  // identifier or punctuation; a string's decoded bytes
    int64_t value = 0;
    bool isLong = false;  // a number with an L suffix
    // Borrowed from Preprocessor::files_, so the preprocessor must outlive its tokens. Null in
    // tokens made by MakeNumber until they are given a place.
    const std::string* file = nullptr;
    int line = 0;
};

// Thrown by Fail and caught in ParseRc. The message already starts with its "file:line: "
// position.
struct Failure {
    std::string message;
};

// Without a file the position reads like "?:0", so an error that has no source position can still
// be reported.
std::string Where(const std::string* file, int line) {
    return (file != nullptr ? *file : std::string("?")) + ":" + std::to_string(line);
}

// Being noreturn lets functions such as Unary end in a call to it without returning a value.
[[noreturn]] void Fail(const std::string* file, int line, const std::string& message) {
    throw Failure{Where(file, line) + ": " + message};
}

// The casts keep isalpha and isalnum defined for bytes above 127.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Removes comments (keeping line breaks, so line numbers stay right) and joins continued lines.
std::string StripComments(const std::string& in) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    bool inString = false;
    while (i < in.size()) {
        const char c = in[i];
        if (inString) {
            out += c;
            // An escaped character is copied together with its backslash, so the quote in \" does
            // not end the string. A backslash before a line break is left out of this, so the
            // break still reaches the test below.
            if (c == '\\' && i + 1 < in.size() && in[i + 1] != '\n') {
                out += in[i + 1];
                i += 2;
                continue;
            }
            // A doubled quote needs no special case: the first closes the string and the second
            // opens it again at once.
            if (c == '"') inString = false;
            if (c == '\n') inString = false;  // an unterminated string ends with its line
            ++i;
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
            ++i;
        } else if (c == '/' && i + 1 < in.size() && in[i + 1] == '/') {
            while (i < in.size() && in[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < in.size() && in[i + 1] == '*') {
            i += 2;
            while (i < in.size() && !(in[i] == '*' && i + 1 < in.size() && in[i + 1] == '/')) {
                if (in[i] == '\n') out += '\n';
                ++i;
            }
            // In a comment that is never closed, i already stands at the end of the text, and the
            // limit keeps it from going past it.
            i = std::min(in.size(), i + 2);
            out += ' ';
        } else if (c == '\\' && i + 1 < in.size() && (in[i + 1] == '\n' || in[i + 1] == '\r')) {
            // A continued line: drop the break but keep the count of lines with a break at the end.
            i += in[i + 1] == '\r' && i + 2 < in.size() && in[i + 2] == '\n' ? 3 : 2;
            out += ' ';
        } else {
            // Dropping carriage returns turns CRLF line ends into plain line breaks, so directives
            // and names do not end in a stray character.
            if (c != '\r') out += c;
            ++i;
        }
    }
    return out;
}

// Splits one line into tokens.
void Tokenize(const std::string& line, const std::string* file, int lineNumber, std::vector<Token>& out) {
    // Expects text without comments, since a slash left here is taken as the division operator.
    // Tokens are appended to `out`, so the caller decides whether lines add up in one list.
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        Token token;
        token.file = file;
        token.line = lineNumber;
        // Tested before identifiers, or the L of L"text" would become a word of its own. The
        // prefix is dropped and the string is kept as bytes like any other.
        if (c == '"' || ((c == 'L' || c == 'l') && i + 1 < line.size() && line[i + 1] == '"')) {
            if (c != '"') ++i;
            ++i;
            token.kind = Kind::String;
            for (;;) {
                // A string has to close on its own line. This also catches a backslash that is the
                // line's last character, which is added as text before the next round ends here.
                if (i >= line.size()) Fail(file, lineNumber, "unterminated string");
                char ch = line[i];
                if (ch == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {  // "" stands for one quote
                        token.text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (ch == '\\' && i + 1 < line.size()) {
                    const char e = line[i + 1];
                    i += 2;
                    switch (e) {
                        case 'n': token.text += '\n'; break;
                        case 't': token.text += '\t'; break;
                        case 'r': token.text += '\r'; break;
                        case 'a': token.text += '\a'; break;
                        case '\\': token.text += '\\'; break;
                        case '"': token.text += '"'; break;
                        // Takes at most two hex digits, so \x41B is byte 0x41 followed by the
                        // letter B. With no digit at all the result is a zero byte.
                        case 'x': {
                            int value = 0;
                            int digits = 0;
                            while (i < line.size() && digits < 2 && std::isxdigit(static_cast<unsigned char>(line[i]))) {
                                value = value * 16 + (std::isdigit(static_cast<unsigned char>(line[i]))
                                                          ? line[i] - '0'
                                                          : std::tolower(static_cast<unsigned char>(line[i])) - 'a' + 10);
                                ++i;
                                ++digits;
                            }
                            token.text += static_cast<char>(value);
                            break;
                        }
                        default:
                            // Octal escapes take up to three digits: \101 is 1*64 + 0*8 + 1 = 65.
                            // Three digits can exceed a byte, so \400 (256) is cut to 0.
                            if (e >= '0' && e <= '7') {
                                int value = e - '0';
                                int digits = 1;
                                while (i < line.size() && digits < 3 && line[i] >= '0' && line[i] <= '7') {
                                    value = value * 8 + (line[i++] - '0');
                                    ++digits;
                                }
                                token.text += static_cast<char>(value & 0xFF);
                            } else {
                                // An unknown escape keeps its backslash, so "gfx\logo.bmp"
                                // survives as a path. A name that starts with n, t, r, a, x or an
                                // octal digit needs the backslash doubled, because "gfx\new.bmp"
                                // would receive a line break.
                                token.text += '\\';
                                token.text += e;
                            }
                    }
                    continue;
                }
                token.text += ch;
                ++i;
            }
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Numbers are decimal unless they start with 0x. A leading zero does not mean octal:
            // 010 is 10.
            token.kind = Kind::Number;
            size_t start = i;
            int base = 10;
            if (c == '0' && i + 1 < line.size() && (line[i + 1] == 'x' || line[i + 1] == 'X')) {
                base = 16;
                i += 2;
                start = i;
            }
            uint64_t value = 0;
            // The loop accepts hex digits in both bases, and the test against `base` stops a
            // decimal number at its first letter.
            while (i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i]))) {
                const char d = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
                const int digit = std::isdigit(static_cast<unsigned char>(d)) ? d - '0' : d - 'a' + 10;
                if (digit >= base) break;
                value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
                // Checked after each digit, so the 64-bit sum cannot overflow however long the
                // number is. The largest value accepted is 0xFFFFFFFF.
                if (value > 0xFFFFFFFFull) Fail(file, lineNumber, "number too large");
                ++i;
            }
            if (base == 16 && i == start) Fail(file, lineNumber, "malformed number");
            while (i < line.size() && (line[i] == 'L' || line[i] == 'l' || line[i] == 'U' || line[i] == 'u')) {
                // FileResource stores a number marked long as four bytes instead of two. A U
                // suffix is accepted and has no effect.
                if (line[i] == 'L' || line[i] == 'l') token.isLong = true;
                ++i;
            }
            // Refuses text such as 12abc, which would otherwise split into the number 12 and the
            // word abc.
            if (i < line.size() && IsIdentChar(line[i])) Fail(file, lineNumber, "malformed number");
            token.value = static_cast<int64_t>(value);
        } else if (IsIdentStart(c)) {
            token.kind = Kind::Ident;
            while (i < line.size() && IsIdentChar(line[i])) token.text += line[i++];
        } else {
            token.kind = Kind::Punct;
            static const char* const kTwo[] = {"&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};
            // Two-character operators are tried first, or "<<" would become two "<". At the end of
            // the line compare sees one character and matches none of them.
            for (const char* two : kTwo) {
                if (line.compare(i, 2, two) == 0) token.text = two;
            }
            if (token.text.empty()) {
                // Anything else, such as a dot or a semicolon outside quotes, stops the parse, so
                // a file name containing a dot must be quoted.
                if (std::string(",|&+-*/~(){}!<>=%^").find(c) == std::string::npos) {
                    Fail(file, lineNumber, std::string("unexpected character '") + c + "'");
                }
                token.text = std::string(1, c);
            }
            i += token.text.size();
        }
        out.push_back(std::move(token));
    }
}

// Checks the kind as well as the text, so a quoted "," is never taken for a separator.
bool IsPunct(const Token& t, const char* p) { return t.kind == Kind::Punct && t.text == p; }
// Keywords match in any case, while macro names are looked up exactly as written. A quoted "BEGIN"
// is a string and does not count as the keyword.
bool IsWord(const Token& t, const char* word) {
    return t.kind == Kind::Ident && strcasecmp(t.text.c_str(), word) == 0;
}

// ------------------------------------------------------------------------------------------ expressions

// A value with the bits a NOT term removes (style expressions: "WS_CHILD | NOT WS_VISIBLE").
struct Value {
    // Both masks travel through the whole expression and are combined by the caller. With WS_CHILD
    // as 0x40000000 and WS_VISIBLE as 0x10000000, the example above gives on = 0x40000000 and off
    // = 0x10000000.
    int64_t on = 0;
    int64_t off = 0;
};

// Evaluates C-like integer expressions over already expanded tokens. `allowNot` accepts the NOT operator;
// `identifiersAreZero` gives unknown identifiers the value 0 (as #if does).
class Expression {
public:
    // The position is the caller's own cursor, which ends up behind the last token used. The list
    // must end in an End token, since Peek does not check the bounds.
    Expression(const std::vector<Token>& tokens, size_t& position, bool allowNot, bool identifiersAreZero)
        : t_(tokens), p_(position), allowNot_(allowNot), zeroIdents_(identifiersAreZero) {}

    // Reads as far as the tokens form an expression and leaves the next one alone. The caller has
    // to check that what follows, such as a comma, is what it expects.
    Value Parse() { return Binary(0); }

private:
    const Token& Peek() const { return t_[p_]; }

    // A higher number binds tighter. Tokens that are not binary operators, among them commas,
    // closing brackets and words, get -1, and that ends the expression.
    static int Precedence(const Token& t) {
        if (t.kind != Kind::Punct) return -1;
        static const std::map<std::string, int> kLevels = {
            {"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4}, {"&", 5}, {"==", 6}, {"!=", 6}, {"<", 7}, {">", 7},
            {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9}, {"-", 9}, {"*", 10}, {"/", 10}, {"%", 10}};
        auto it = kLevels.find(t.text);
        return it == kLevels.end() ? -1 : it->second;
    }

    // Precedence climbing: takes one operand, then keeps folding in operators whose level is at
    // least `minimum`.
    Value Binary(int minimum) {
        Value left = Unary();
        for (;;) {
            const Token& op = Peek();
            const int level = Precedence(op);
            if (level < 0 || level < minimum) break;
            const std::string name = op.text;
            const std::string* file = op.file;
            const int line = op.line;
            ++p_;
            // Asking for one level more makes equal operators group from the left. In 10 - 4 - 3
            // the right side stops at 4, leaving 6, and the loop then subtracts 3. In 2 + 3 * 4
            // the right side takes in the product, which gives 14.
            Value right = Binary(level + 1);
            left = Apply(name, left, right, file, line);
        }
        return left;
    }

    // Both operands are already evaluated when this runs, for && and || as well, because the
    // tokens of the right side have to be consumed either way.
    static Value Apply(const std::string& op, Value a, Value b, const std::string* file, int line) {
        Value r;
        // Removed bits are gathered whatever the operator, so a NOT term keeps its effect wherever
        // it stands in a style.
        r.off = a.off | b.off;
        const int64_t x = a.on;
        const int64_t y = b.on;
        if (op == "|") r.on = x | y;
        else if (op == "&") r.on = x & y;
        else if (op == "^") r.on = x ^ y;
        else if (op == "+") r.on = x + y;
        else if (op == "-") r.on = x - y;
        else if (op == "*") r.on = x * y;
        else if (op == "/" || op == "%") {
            if (y == 0) Fail(file, line, "division by zero");
            r.on = op == "/" ? x / y : x % y;
        } else if (op == "<<") r.on = (y < 0 || y > 62) ? 0 : static_cast<int64_t>(static_cast<uint64_t>(x) << y);
        else if (op == ">>") r.on = (y < 0 || y > 62) ? 0 : x >> y;
        else if (op == "||") r.on = (x != 0 || y != 0);
        else if (op == "&&") r.on = (x != 0 && y != 0);
        else if (op == "==") r.on = x == y;
        else if (op == "!=") r.on = x != y;
        else if (op == "<") r.on = x < y;
        else if (op == ">") r.on = x > y;
        else if (op == "<=") r.on = x <= y;
        else r.on = x >= y;
        // Cuts non-negative results to 32 bits, so 0xFFFFFFFF + 1 wraps to 0. A negative result
        // keeps all its bits: -1 must stay -1 for Coordinate to accept it.
        r.on &= 0xFFFFFFFFLL | (r.on < 0 ? ~0xFFFFFFFFLL : 0);
        return r;
    }

    // `t` still refers to the operator token after p_ has moved on. The prefix operators call
    // Unary again, so they can be stacked and bind tighter than any binary operator.
    Value Unary() {
        const Token& t = Peek();
        if (t.kind == Kind::End) Fail(t.file, t.line, "expression expected");
        if (IsPunct(t, "-")) {
            ++p_;
            Value v = Unary();
            v.on = -v.on;
            return v;
        }
        if (IsPunct(t, "+")) {
            ++p_;
            return Unary();
        }
        if (IsPunct(t, "~")) {
            ++p_;
            Value v = Unary();
            // Masked so the result is an unsigned 32-bit pattern: ~1 gives 0xFFFFFFFE, not -2.
            v.on = ~v.on & 0xFFFFFFFFLL;
            return v;
        }
        if (IsPunct(t, "!")) {
            ++p_;
            Value v = Unary();
            v.on = v.on == 0;
            return v;
        }
        // Moves the operand's bits to `off` and leaves `on` empty. NOT covers one operand, so in
        // NOT A | B just A is removed. When not allowed, the word is treated as any other
        // identifier.
        if (allowNot_ && IsWord(t, "NOT")) {
            ++p_;
            Value v = Unary();
            return Value{0, v.on | v.off};
        }
        if (IsPunct(t, "(")) {
            ++p_;
            // Starts again at the lowest level, so any operator may stand inside the brackets.
            Value v = Binary(0);
            if (!IsPunct(Peek(), ")")) Fail(Peek().file, Peek().line, "')' expected");
            ++p_;
            return v;
        }
        if (t.kind == Kind::Number) {
            ++p_;
            return Value{t.value, 0};
        }
        // Macros were expanded before this point, so a name still left in an #if condition is
        // undefined.
        if (t.kind == Kind::Ident && zeroIdents_) {
            ++p_;
            return Value{0, 0};
        }
        // In statements an unknown name is an error, since a misspelt constant would otherwise
        // silently become 0.
        if (t.kind == Kind::Ident) Fail(t.file, t.line, "undefined symbol '" + t.text + "'");
        Fail(t.file, t.line, "number expected, found '" + t.text + "'");
    }

    const std::vector<Token>& t_;
    size_t& p_;
    bool allowNot_;
    bool zeroIdents_;
};

// ------------------------------------------------------------------------------------------ preprocessor

class Preprocessor {
public:
    // RC_INVOKED is set before any file is read, so headers can test for it and choose what they
    // show to a resource compiler. Macros then belong to the whole run and stay defined after the
    // file that set them ends.
    Preprocessor(const SourceReader& reader, Model& model) : reader_(reader), model_(model) {
        Define("RC_INVOKED", {MakeNumber(1)});
    }

    // Expands the whole source into one token list. The End token is added once, after all files,
    // and both Parser and Expression rely on it to stop.
    void Run(const std::string& text, const std::string& fileName) {
        Process(text, fileName, 0);
        Token end;
        end.kind = Kind::End;
        end.file = files_.empty() ? nullptr : files_.front().get();
        end.line = lastLine_;
        tokens_.push_back(end);
    }

    // The tokens point to file names held by this object, so it must live as long as they are in
    // use.
    std::vector<Token>& Tokens() { return tokens_; }

private:
    // The token has no place yet. Expand stamps one on macro bodies, and EvaluateCondition sets
    // its own.
    static Token MakeNumber(int64_t value) {
        Token t;
        t.kind = Kind::Number;
        t.value = value;
        return t;
    }

    // A second definition replaces the first without a message. The body is stored unexpanded and
    // resolved at each use, so it may name macros that are defined later.
    void Define(const std::string& name, std::vector<Token> body) { macros_[name] = std::move(body); }

    // Expands object-like macros; `active` guards against a macro that names itself.
    void Expand(const std::vector<Token>& in, std::vector<Token>& out, std::set<std::string>& active, int depth) {
        for (const Token& t : in) {
            if (t.kind == Kind::Ident) {
                auto it = macros_.find(t.text);
                if (it != macros_.end() && !active.count(t.text)) {
                    if (depth > 64) Fail(t.file, t.line, "macros nested too deeply");
                    // The name is blocked just while its own body is being expanded. A macro that
                    // names itself stays a plain identifier, and the erase below lets the same
                    // macro appear again later in the line.
                    active.insert(t.text);
                    std::vector<Token> body = it->second;
                    // The copied body takes the position of the use, so errors point at the line
                    // that used the macro rather than at its #define.
                    for (Token& b : body) {
                        b.file = t.file;
                        b.line = t.line;
                    }
                    Expand(body, out, active, depth + 1);
                    active.erase(t.text);
                    continue;
                }
            }
            // Words that are not macros pass through unchanged; this is how keywords such as BEGIN
            // reach the parser.
            out.push_back(t);
        }
    }

    bool EvaluateCondition(const std::vector<Token>& raw, const std::string* file, int line) {
        std::vector<Token> replaced;
        // `defined` is resolved before expansion. With X defined as 1, expanding first would turn
        // defined(X) into defined(1) and lose the name.
        for (size_t i = 0; i < raw.size(); ++i) {
            if (IsWord(raw[i], "defined")) {
                size_t j = i + 1;
                const bool parenthesised = j < raw.size() && IsPunct(raw[j], "(");
                if (parenthesised) ++j;
                if (j >= raw.size() || raw[j].kind != Kind::Ident) Fail(file, line, "defined() needs a name");
                Token value = MakeNumber(macros_.count(raw[j].text) ? 1 : 0);
                value.file = file;
                value.line = line;
                replaced.push_back(value);
                if (parenthesised) {
                    ++j;
                    if (j >= raw.size() || !IsPunct(raw[j], ")")) Fail(file, line, "')' expected");
                }
                // Leaves i on the last token used, the name or the closing bracket, and the loop's
                // own step moves past it.
                i = j;
                continue;
            }
            replaced.push_back(raw[i]);
        }
        std::vector<Token> expanded;
        std::set<std::string> active;
        Expand(replaced, expanded, active, 0);
        // Closes the list for Expression. It also makes an empty #if fail with "expression
        // expected" instead of reading past the end.
        Token end;
        end.kind = Kind::End;
        end.file = file;
        end.line = line;
        expanded.push_back(end);
        size_t position = 0;
        Expression expression(expanded, position, false, true);
        const Value value = expression.Parse();
        // Parse stops at the first token that cannot continue the expression, so leftovers as in
        // "#if 1 2" have to be caught here.
        if (expanded[position].kind != Kind::End) Fail(file, line, "junk after #if expression");
        return value.on != 0;
    }

    void Include(const std::string& path, bool system, const std::string& fromFolder, const std::string* file,
                 int line, int depth) {
        // The built-in headers are looked up by file name alone, without a folder. They come first
        // even when the name was written in quotes, so a local file with such a name is not
        // opened.
        std::string base = path;
        const size_t slash = base.find_last_of("\\/");
        if (slash != std::string::npos) base.erase(0, slash + 1);
        const BuiltinSymbol* symbols = nullptr;
        size_t count = 0;
        const char* also = nullptr;
        if (BuiltinHeaderSymbols(base, &symbols, &count, &also)) {
            // An SDK header: its constants are built in, the header itself is not read.
            for (size_t i = 0; i < count; ++i) {
                Token t;
                if (symbols[i].text != nullptr) {
                    t.kind = Kind::String;
                    t.text = symbols[i].text;
                } else {
                    t = MakeNumber(symbols[i].value);
                }
                // A name that is already defined keeps its value, so a #define placed before the
                // #include wins and a repeated include changes nothing.
                if (!macros_.count(symbols[i].name)) Define(symbols[i].name, {t});
            }
            // Pulls in a further header by name. It is passed as a system header, so it gives
            // nothing if it is not built in, rather than failing.
            if (also != nullptr) Include(also, true, fromFolder, file, line, depth);
            return;
        }
        if (system) return;  // other SDK headers (<winver.h>, ...) give nothing an .rc here needs
        std::string resolved;
        std::string text;
        if (!reader_(path, fromFolder, resolved, text)) Fail(file, line, "cannot open include file '" + path + "'");
        // The resolved path becomes the new file's name, so its own includes are looked for next
        // to it first.
        Process(text, resolved, depth + 1);
    }

    // Reads one file from start to end and calls itself through Include. Its tokens land in the
    // shared list at the point of the #include, which keeps the source order.
    void Process(const std::string& rawText, const std::string& fileName, int depth) {
        // Stops a file that includes itself without a guard before the recursion exhausts the
        // stack.
        if (depth > 32) Fail(files_.empty() ? nullptr : files_.back().get(), 0, "#include nested too deeply");
        // Each name is allocated separately, so its address stays the same while files_ grows.
        // Tokens keep pointers to it.
        files_.push_back(std::make_unique<std::string>(fileName));
        const std::string* file = files_.back().get();
        // A file included twice is listed twice.
        model_.includedFiles.push_back(fileName);
        const size_t slash = fileName.find_last_of('/');
        // "res/app.rc" gives "res", and "app.rc" gives an empty folder, which the reader treats as
        // the current directory.
        const std::string folder = slash == std::string::npos ? "" : fileName.substr(0, slash);
        std::string lower = fileName;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // In .h and .c files just the directives count. Their other lines are C declarations,
        // which the tokenizer or the statement parser would refuse. The lower-cased copy makes .H
        // match too.
        const bool directivesOnly = lower.size() > 2 && (lower.compare(lower.size() - 2, 2, ".h") == 0 ||
                                                         lower.compare(lower.size() - 2, 2, ".c") == 0);
        const std::string text = StripComments(rawText);

        struct Conditional {
            bool active;     // the current branch is being read
            bool taken;      // some branch of this #if was taken
            // False when the whole #if lies in a skipped branch; then none of its own branches may
            // be read.
            bool parentActive;
            // Refuses a second #else, and an #elif that comes after #else.
            bool sawElse;
        };
        std::vector<Conditional> conditionals;
        // Looking at the innermost entry is enough, because an entry can be active only if its
        // parent was.
        auto active = [&] { return conditionals.empty() || conditionals.back().active; };

        std::istringstream lines(text);
        std::string line;
        int number = 0;
        while (std::getline(lines, line)) {
            ++number;
            lastLine_ = number;
            size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos) continue;
            if (line[first] != '#') {
                // Skipped lines are not even tokenized, so text there that is not valid .rc cannot
                // cause an error.
                if (active() && !directivesOnly) {
                    std::vector<Token> raw;
                    Tokenize(line, file, number, raw);
                    std::set<std::string> guard;
                    // Expansion happens line by line with the macros known so far. A #define
                    // further down does not affect lines already read.
                    Expand(raw, tokens_, guard, 0);
                }
                continue;
            }
            size_t i = first + 1;
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            size_t nameEnd = i;
            while (nameEnd < line.size() && IsIdentChar(line[nameEnd])) ++nameEnd;
            const std::string directive = line.substr(i, nameEnd - i);
            const std::string rest = line.substr(nameEnd);
            if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
                // An #if inside a skipped branch is still pushed so that its #endif finds a
                // partner, but its condition is not evaluated.
                const bool parent = active();
                bool value = false;
                if (parent) {
                    std::vector<Token> raw;
                    Tokenize(rest, file, number, raw);
                    if (directive == "if") {
                        value = EvaluateCondition(raw, file, number);
                    } else {
                        if (raw.empty() || raw[0].kind != Kind::Ident) Fail(file, number, "#" + directive + " needs a name");
                        value = macros_.count(raw[0].text) != 0;
                        if (directive == "ifndef") value = !value;
                    }
                }
                conditionals.push_back({parent && value, parent && value, parent, false});
            } else if (directive == "elif") {
                if (conditionals.empty() || conditionals.back().sawElse) Fail(file, number, "#elif without #if");
                Conditional& c = conditionals.back();
                // Evaluates the condition only while no branch has been taken. For #if 0, #elif 1,
                // #else the #elif sets both flags, and the #else then stays inactive.
                if (c.parentActive && !c.taken) {
                    std::vector<Token> raw;
                    Tokenize(rest, file, number, raw);
                    c.active = EvaluateCondition(raw, file, number);
                    c.taken = c.active;
                } else {
                    c.active = false;
                }
            } else if (directive == "else") {
                if (conditionals.empty() || conditionals.back().sawElse) Fail(file, number, "#else without #if");
                Conditional& c = conditionals.back();
                c.active = c.parentActive && !c.taken;
                c.taken = true;
                c.sawElse = true;
            } else if (directive == "endif") {
                if (conditionals.empty()) Fail(file, number, "#endif without #if");
                conditionals.pop_back();
            } else if (!active()) {
                // The conditionals above must be followed even in skipped text; everything below
                // counts in active text alone. An #error or an unknown directive in a skipped
                // branch is therefore ignored.
                continue;
            } else if (directive == "define") {
                size_t p = rest.find_first_not_of(" \t");
                if (p == std::string::npos || !IsIdentStart(rest[p])) Fail(file, number, "#define needs a name");
                size_t e = p;
                while (e < rest.size() && IsIdentChar(rest[e])) ++e;
                const std::string name = rest.substr(p, e - p);
                // The bracket must touch the name. In "#define A (1)" the space makes the bracket
                // part of the body.
                if (e < rest.size() && rest[e] == '(') continue;  // function-like macros: not used by .rc files
                std::vector<Token> body;
                // An empty body is allowed: the macro then counts as defined and expands to
                // nothing.
                Tokenize(rest.substr(e), file, number, body);
                Define(name, std::move(body));
            } else if (directive == "undef") {
                std::vector<Token> raw;
                Tokenize(rest, file, number, raw);
                if (!raw.empty() && raw[0].kind == Kind::Ident) macros_.erase(raw[0].text);
            } else if (directive == "include") {
                const size_t p = rest.find_first_not_of(" \t");
                if (p == std::string::npos) Fail(file, number, "#include needs a file");
                const char open = rest[p];
                const char close = open == '<' ? '>' : '"';
                if (open != '<' && open != '"') Fail(file, number, "#include needs \"file\" or <file>");
                // The path is cut straight from the line instead of going through Tokenize, so its
                // backslashes are not read as escapes. A macro in place of the file name is
                // refused above.
                const size_t e = rest.find(close, p + 1);
                if (e == std::string::npos) Fail(file, number, "unterminated #include");
                Include(rest.substr(p + 1, e - p - 1), open == '<', folder, file, number, depth);
            } else if (directive == "pragma" || directive == "line" || directive.empty()) {
                // code_page and the like change nothing for us
            } else if (directive == "error") {
                Fail(file, number, "#error" + rest);
            } else {
                Fail(file, number, "unknown directive #" + directive);
            }
        }
        // The stack is local to one file, so a conditional has to close in the file that opened
        // it.
        if (!conditionals.empty()) Fail(file, number, "#if without #endif");
    }

    const SourceReader& reader_;
    Model& model_;
    std::map<std::string, std::vector<Token>> macros_;
    std::vector<std::unique_ptr<std::string>> files_;
    std::vector<Token> tokens_;
    int lastLine_ = 0;
};

// ------------------------------------------------------------------------------------------ statements

constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsVisible = 0x10000000;
constexpr uint32_t kWsPopup = 0x80000000;
constexpr uint32_t kWsBorder = 0x00800000;
constexpr uint32_t kWsSysMenu = 0x00080000;
// Includes the bit of kWsBorder: 0x00C00000 is 0x00800000 | 0x00400000.
constexpr uint32_t kWsCaption = 0x00C00000;
constexpr uint32_t kWsTabStop = 0x00010000;
constexpr uint32_t kWsGroup = 0x00020000;
constexpr uint32_t kWsVScroll = 0x00200000;
constexpr uint32_t kDsSetFont = 0x40;

// Recursive descent over the expanded tokens. Each method starts at the first token of its
// construct and leaves the cursor behind the last one, and errors leave by exception. The token
// list is not changed while parsing, so references to tokens stay valid after the cursor moves.
class Parser {
public:
    Parser(std::vector<Token>& tokens, Model& model) : t_(tokens), model_(model) {}

    void Run() {
        while (Peek().kind != Kind::End) Statement();
        // Strings may come from several tables in any order. Ids are unique by now, so it does not
        // matter that std::sort is not stable.
        std::sort(model_.strings.begin(), model_.strings.end(),
                  [](const StringEntry& a, const StringEntry& b) { return a.id < b.id; });
    }

private:
    // Looking past the end yields the final End token, so callers need no bounds check.
    const Token& Peek(size_t ahead = 0) const { return t_[std::min(p_ + ahead, t_.size() - 1)]; }
    // Does not step over End; calling it again returns End again.
    const Token& Next() {
        const Token& t = t_[p_];
        if (t.kind != Kind::End) ++p_;
        return t;
    }
    [[noreturn]] void FailAt(const Token& t, const std::string& message) { Fail(t.file, t.line, message); }

    // Words and braces are interchangeable, and a block opened with BEGIN may also close with }.
    bool IsBegin(const Token& t) const { return IsWord(t, "BEGIN") || IsPunct(t, "{"); }
    bool IsEnd(const Token& t) const { return IsWord(t, "END") || IsPunct(t, "}"); }

    void ExpectBegin() {
        if (!IsBegin(Peek())) FailAt(Peek(), "BEGIN expected");
        Next();
    }

    // The result tells whether a comma was there, which is how optional trailing fields are
    // detected.
    bool SkipComma() {
        if (IsPunct(Peek(), ",")) {
            Next();
            return true;
        }
        return false;
    }

    void ExpectComma() {
        if (!SkipComma()) FailAt(Peek(), "',' expected");
    }

    // Expression works on p_ itself, so the cursor has moved when this returns. Without a comma,
    // neighbouring numbers can merge: 5 -3 is read as one expression with the value 2.
    Value Expr(bool allowNot = false) {
        Expression expression(t_, p_, allowNot, false);
        return expression.Parse();
    }

    int64_t Number() { return Expr().on; }

    // Dialog templates store positions and sizes as signed 16-bit values. The starting token is
    // kept so that the error points at the beginning of the expression.
    int16_t Coordinate() {
        const Token& at = Peek();
        const int64_t v = Number();
        if (v < -32768 || v > 32767) FailAt(at, "coordinate out of range");
        return static_cast<int16_t>(v);
    }

    uint16_t Id16(const Token& at, int64_t v) {
        if (v < 0 || v > 0xFFFF) FailAt(at, "resource id out of range 0..65535");
        return static_cast<uint16_t>(v);
    }

    // Takes one token; neighbouring strings are not joined.
    std::string String() {
        const Token& t = Next();
        if (t.kind != Kind::String) FailAt(t, "string expected");
        return t.text;
    }

    void SkipMemoryFlags() {
        static const char* const kFlags[] = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE",
                                             "PURE", "IMPURE", "SHARED", "NONSHARED"};
        // Flags may come in any order and be repeated, so the list is scanned again until a full
        // pass finds none. "FIXED PRELOAD" takes two passes, and the third one ends the loop.
        for (;;) {
            bool skipped = false;
            for (const char* flag : kFlags) {
                if (IsWord(Peek(), flag)) {
                    Next();
                    skipped = true;
                }
            }
            if (!skipped) return;
        }
    }

    // LANGUAGE, CHARACTERISTICS and VERSION may stand before a block; none changes our table.
    bool SkipCommonOption() {
        if (IsWord(Peek(), "LANGUAGE")) {
            Next();
            Number();
            ExpectComma();
            Number();
            return true;
        }
        if (IsWord(Peek(), "CHARACTERISTICS") || IsWord(Peek(), "VERSION")) {
            Next();
            Number();
            return true;
        }
        return false;
    }

    // Steps over a whole resource that the model has no place for, whatever stands between its
    // header and its block.
    void SkipBlock() {
        while (!IsBegin(Peek())) {
            if (Peek().kind == Kind::End) FailAt(Peek(), "BEGIN expected");
            Next();
        }
        int depth = 0;
        // The first token taken is the opening BEGIN, so the depth is 1 before it is tested.
        // Nested blocks, such as submenus, raise it further, and the loop ends at the matching
        // END.
        do {
            const Token& t = Next();
            if (t.kind == Kind::End) FailAt(t, "END expected");
            if (IsBegin(t)) ++depth;
            if (IsEnd(t)) --depth;
        } while (depth > 0);
    }

    // Serves for resource names and for user-defined types. Symbols with a #define are already
    // numbers here, so a word that is left really is a text name, equal to the same name in
    // quotes. An id may also be an expression such as 100+1.
    Name ReadName() {
        const Token& t = Peek();
        if (t.kind == Kind::String) {
            Next();
            return Name::Text(t.text);
        }
        if (t.kind == Kind::Ident) {
            Next();
            return Name::Text(t.text);
        }
        const Token& at = Peek();
        return Name::Id(Id16(at, Number()));
    }

    // Dispatches on the type word that follows the name. LANGUAGE and STRINGTABLE have no name, so
    // they must be tested before ReadName takes them for one.
    void Statement() {
        const Token& t = Peek();
        if (IsWord(t, "LANGUAGE")) {
            SkipCommonOption();
            return;
        }
        if (IsWord(t, "STRINGTABLE")) {
            Next();
            StringTable();
            return;
        }
        const Token& nameToken = Peek();
        const Name name = ReadName();
        const Token& type = Peek();
        if (type.kind == Kind::End) FailAt(type, "resource type expected after the name");
        if (IsWord(type, "DIALOG") || IsWord(type, "DIALOGEX")) {
            Next();
            // `type` still refers to the keyword token, although the cursor has moved past it.
            DialogStatement(name, IsWord(type, "DIALOGEX"), nameToken);
        } else if (IsWord(type, "ICON")) {
            Next();
            // In Windows an icon's name belongs to the group, which lists the single images; those
            // have the type kTypeIcon.
            FileResource(Name::Id(kTypeGroupIcon), name, nameToken);
        } else if (IsWord(type, "CURSOR")) {
            Next();
            FileResource(Name::Id(kTypeGroupCursor), name, nameToken);
        } else if (IsWord(type, "BITMAP")) {
            Next();
            FileResource(Name::Id(kTypeBitmap), name, nameToken);
        } else if (IsWord(type, "MENU") || IsWord(type, "MENUEX") || IsWord(type, "ACCELERATORS") ||
                   IsWord(type, "VERSIONINFO") || IsWord(type, "TOOLBAR") || IsWord(type, "DLGINIT") ||
                   IsWord(type, "MESSAGETABLE") || IsWord(type, "FONT")) {
            // The model has no place for these types, so they are read over and leave no entry.
            Next();
            SkipBlock();
        } else {
            Name typeName;
            if (IsWord(type, "RCDATA")) {
                Next();
                typeName = Name::Id(kTypeRcData);
            } else if (IsWord(type, "HTML")) {
                Next();
                typeName = Name::Id(kTypeHtml);
            } else if (IsWord(type, "MANIFEST")) {
                Next();
                typeName = Name::Id(kTypeManifest);
            } else {
                // A type given as a number works as well: 10 gives the same type as the keyword
                // RCDATA.
                typeName = ReadName();
            }
            FileResource(typeName, name, nameToken);
        }
    }

    void StringTable() {
        SkipMemoryFlags();
        while (SkipCommonOption()) {
        }
        ExpectBegin();
        while (!IsEnd(Peek())) {
            if (Peek().kind == Kind::End) FailAt(Peek(), "END expected");
            const Token& at = Peek();
            const uint16_t id = Id16(at, Number());
            // The comma between id and text is optional.
            SkipComma();
            const std::string text = String();
            // model_.strings collects all tables, so an id repeated in another STRINGTABLE is
            // caught too.
            for (const auto& existing : model_.strings) {
                if (existing.id == id) FailAt(at, "duplicate string id " + std::to_string(id));
            }
            model_.strings.push_back({id, text});
        }
        Next();
    }

    // Type and name must both match, so a bitmap 100 and an icon 100 can stand side by side.
    // Dialogs are kept in a list of their own and checked in DialogStatement.
    void CheckUnique(const Name& type, const Name& name, const Token& at) {
        for (const auto& r : model_.resources) {
            if (r.type == type && r.name == name) FailAt(at, "duplicate resource");
        }
    }

    // Only records the file name as written; the file is not opened here. `where` keeps the
    // position so that later messages can point back to the statement.
    void FileResource(const Name& type, const Name& name, const Token& at) {
        SkipMemoryFlags();
        while (SkipCommonOption()) {
        }
        CheckUnique(type, name, at);
        RawResource resource;
        resource.type = type;
        resource.name = name;
        resource.where = Where(at.file, at.line);
        if (Peek().kind == Kind::String) {
            resource.fromFile = true;
            resource.file = Next().text;
        } else if (IsBegin(Peek())) {
            Next();
            while (!IsEnd(Peek())) {
                const Token& item = Peek();
                if (item.kind == Kind::End) FailAt(item, "END expected");
                if (item.kind == Kind::String) {
                    Next();
                    // The bytes go in without a terminating zero. Source that needs one has to
                    // write \0 in the string.
                    resource.data.insert(resource.data.end(), item.text.begin(), item.text.end());
                } else {
                    // Must be read before Number moves on. The first token of the item decides, so
                    // 1L+1 takes four bytes.
                    const bool isLong = item.kind == Kind::Number && item.isLong;
                    const uint32_t v = static_cast<uint32_t>(Number());
                    // Low byte first, as Windows stores it: 0x1234 becomes 34 12, and 0x12345678L
                    // becomes 78 56 34 12. Without the L the upper 16 bits are dropped.
                    resource.data.push_back(static_cast<uint8_t>(v));
                    resource.data.push_back(static_cast<uint8_t>(v >> 8));
                    if (isLong) {
                        resource.data.push_back(static_cast<uint8_t>(v >> 16));
                        resource.data.push_back(static_cast<uint8_t>(v >> 24));
                    }
                }
                SkipComma();
            }
            Next();
        } else {
            FailAt(Peek(), "file name (in quotes) or BEGIN expected");
        }
        model_.resources.push_back(std::move(resource));
    }

    // Reads the position, then the options in any order, then the controls. The style is put
    // together after the options, since CAPTION and FONT may come before or after STYLE.
    void DialogStatement(const Name& name, bool extended, const Token& at) {
        for (const auto& d : model_.dialogs) {
            if (d.name == name) FailAt(at, "duplicate dialog");
        }
        Dialog dialog;
        dialog.name = name;
        dialog.extended = extended;
        SkipMemoryFlags();
        dialog.x = Coordinate();
        ExpectComma();
        dialog.y = Coordinate();
        ExpectComma();
        dialog.cx = Coordinate();
        ExpectComma();
        dialog.cy = Coordinate();
        if (extended && SkipComma()) dialog.helpId = static_cast<uint32_t>(Number());
        // The flags tell a missing option from an empty one: STYLE 0 must not fall back to the
        // default, and CAPTION "" still asks for a title bar.
        bool styleGiven = false;
        uint32_t style = 0;
        bool captionGiven = false;
        while (!IsBegin(Peek())) {
            const Token& option = Peek();
            if (option.kind == Kind::End) FailAt(option, "BEGIN expected");
            if (IsWord(option, "STYLE")) {
                Next();
                const Value v = Expr(true);
                // A given STYLE starts from nothing and a later one replaces it. 0x80C80000 | NOT
                // 0x00800000 gives 0x80480000.
                style = static_cast<uint32_t>(v.on & ~v.off);
                styleGiven = true;
            } else if (IsWord(option, "EXSTYLE")) {
                Next();
                dialog.exStyle = static_cast<uint32_t>(Number());
            } else if (IsWord(option, "CAPTION")) {
                Next();
                dialog.caption = String();
                captionGiven = true;
            } else if (IsWord(option, "FONT")) {
                Next();
                dialog.hasFont = true;
                dialog.fontSize = static_cast<uint16_t>(Number());
                ExpectComma();
                dialog.fontName = String();
                // Weight, italic and charset belong to DIALOGEX. Each can follow only if the one
                // before it is there, and those left out keep the defaults of Dialog.
                if (extended && SkipComma()) {
                    dialog.fontWeight = static_cast<uint16_t>(Number());
                    if (SkipComma()) {
                        dialog.fontItalic = static_cast<uint8_t>(Number());
                        if (SkipComma()) dialog.fontCharset = static_cast<uint8_t>(Number());
                    }
                }
            } else if (IsWord(option, "MENU")) {
                Next();
                const Token& m = Next();
                // A number is stored as "#123" so that it can be told from a menu named by text.
                dialog.menu = m.kind == Kind::Number ? "#" + std::to_string(m.value) : m.text;
            } else if (IsWord(option, "CLASS")) {
                Next();
                const Token& c = Next();
                dialog.windowClass = c.kind == Kind::Number ? "#" + std::to_string(c.value) : c.text;
            } else if (!SkipCommonOption()) {
                FailAt(option, "unknown dialog option '" + option.text + "'");
            }
        }
        Next();
        // Without STYLE a dialog is a bordered pop-up with a system menu; CAPTION adds a title bar and FONT
        // the flag that says the template carries a font.
        dialog.style = styleGiven ? style : (kWsPopup | kWsBorder | kWsSysMenu);
        // With no STYLE but a CAPTION and a FONT, 0x80880000 becomes 0x80C80000 and then
        // 0x80C80040.
        if (captionGiven) dialog.style |= kWsCaption;
        if (dialog.hasFont) dialog.style |= kDsSetFont;
        while (!IsEnd(Peek())) {
            if (Peek().kind == Kind::End) FailAt(Peek(), "END expected");
            // Controls keep their order in the source, which Windows uses as the tab order.
            dialog.controls.push_back(ControlStatement(extended));
        }
        Next();
        model_.dialogs.push_back(std::move(dialog));
    }

    // Gives predefined classes one upper-case spelling, so "Button" and BUTTON compare equal
    // later. Other class names keep their case.
    static std::string ClassFromWord(const std::string& word) {
        static const char* const kPredefined[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX"};
        for (const char* name : kPredefined) {
            if (strcasecmp(word.c_str(), name) == 0) return name;
        }
        return word;
    }

    // The tail shared by the control statements: [text,] id, x, y, cx, cy [, style [, exstyle [, help]]].
    void ControlTail(Control& control, bool withText, bool sizeOptional, uint32_t always, uint32_t defaultOnly,
                     bool extended) {
        if (withText) {
            ControlText(control);
            ExpectComma();
        }
        control.id = static_cast<int32_t>(Number());
        ExpectComma();
        control.x = Coordinate();
        ExpectComma();
        control.y = Coordinate();
        // The starting point before the statement's own style: for DEFPUSHBUTTON it is 0x50010001.
        uint32_t style = kWsChild | kWsVisible | always;
        if (sizeOptional) {
            // When the size is left out, cx and cy stay 0. A style can follow only after both
            // sizes, because the next number is taken as the width.
            if (SkipComma()) {
                control.cx = Coordinate();
                ExpectComma();
                control.cy = Coordinate();
            }
        } else {
            ExpectComma();
            control.cx = Coordinate();
            ExpectComma();
            control.cy = Coordinate();
        }
        if (SkipComma()) {
            const Value v = Expr(true);
            // Removal comes last, so NOT can also clear bits the keyword set: PUSHBUTTON with NOT
            // 0x00010000 goes from 0x50010000 to 0x50000000.
            style = (style | static_cast<uint32_t>(v.on)) & ~static_cast<uint32_t>(v.off);
            if (SkipComma()) {
                control.exStyle = static_cast<uint32_t>(Number());
                if (extended && SkipComma()) control.helpId = static_cast<uint32_t>(Number());
            }
        } else {
            // Applies when no style is written at all. A plain LTEXT gets 0x50020000, while one
            // with the style 0 gets 0x50000000.
            style |= defaultOnly;
        }
        control.style = style;
    }

    // A number here is the id of a resource to show. `text` then stays empty, and textIsId tells
    // the two cases apart.
    void ControlText(Control& control) {
        if (Peek().kind == Kind::String) {
            control.text = Next().text;
        } else {
            control.textIsId = true;
            control.textId = static_cast<int32_t>(Number());
        }
    }

    Control ControlStatement(bool extended) {
        const Token& keyword = Next();
        if (keyword.kind != Kind::Ident) FailAt(keyword, "control statement expected");
        struct Simple {
            const char* word;
            const char* className;
            uint32_t always;       // added to WS_CHILD | WS_VISIBLE whatever the statement says
            uint32_t defaultOnly;  // added only when the statement gives no style (as windres does)
            bool withText;
        };
        // The small numbers are style bits of the window class, so 0x0001 means one thing in a
        // STATIC row and another in a BUTTON row. Words are compared whole, so the order of the
        // rows does not matter.
        static const Simple kSimple[] = {
            {"LTEXT", "STATIC", 0x0000, kWsGroup, true},
            {"CTEXT", "STATIC", 0x0001, kWsGroup, true},
            {"RTEXT", "STATIC", 0x0002, kWsGroup, true},
            {"PUSHBUTTON", "BUTTON", 0x0000 | kWsTabStop, 0, true},
            {"DEFPUSHBUTTON", "BUTTON", 0x0001 | kWsTabStop, 0, true},
            {"CHECKBOX", "BUTTON", 0x0002 | kWsTabStop, 0, true},
            {"AUTOCHECKBOX", "BUTTON", 0x0003 | kWsTabStop, 0, true},
            {"RADIOBUTTON", "BUTTON", 0x0004, kWsTabStop, true},
            {"STATE3", "BUTTON", 0x0005, kWsTabStop, true},
            {"AUTO3STATE", "BUTTON", 0x0006, kWsTabStop, true},
            {"GROUPBOX", "BUTTON", 0x0007, 0, true},
            {"AUTORADIOBUTTON", "BUTTON", 0x0009, kWsTabStop, true},
            {"PUSHBOX", "BUTTON", 0x000A, kWsTabStop, true},
            {"EDITTEXT", "EDIT", 0x0000 | kWsBorder | kWsTabStop, 0, false},
            {"COMBOBOX", "COMBOBOX", 0x0000, 0x0001 | kWsTabStop, false},
            {"LISTBOX", "LISTBOX", 0x0001 | kWsBorder, 0, false},
            {"SCROLLBAR", "SCROLLBAR", 0x0000, 0, false},
        };
        Control control;
        for (const Simple& simple : kSimple) {
            if (IsWord(keyword, simple.word)) {
                control.className = simple.className;
                ControlTail(control, simple.withText, false, simple.always, simple.defaultOnly, extended);
                return control;
            }
        }
        // Kept out of the table because its size may be missing. This is the control inside a
        // dialog, not the ICON resource that Statement reads.
        if (IsWord(keyword, "ICON")) {
            control.className = "STATIC";
            ControlTail(control, true, true, 0x0003, 0, extended);
            return control;
        }
        if (!IsWord(keyword, "CONTROL")) FailAt(keyword, "unknown control statement '" + keyword.text + "'");
        // CONTROL has its own field order, with class and style before the position, so it cannot
        // share ControlTail. Both style and size are required.
        ControlText(control);
        ExpectComma();
        control.id = static_cast<int32_t>(Number());
        ExpectComma();
        const Token& cls = Next();
        if (cls.kind == Kind::String || cls.kind == Kind::Ident) {
            control.className = ClassFromWord(cls.text);
        } else {
            FailAt(cls, "control class expected");
        }
        ExpectComma();
        const Value v = Expr(true);
        // Only WS_CHILD and WS_VISIBLE are implied here. Anything else, a tab stop included, must
        // be written out, even for a predefined class.
        control.style = ((kWsChild | kWsVisible) | static_cast<uint32_t>(v.on)) & ~static_cast<uint32_t>(v.off);
        ExpectComma();
        control.x = Coordinate();
        ExpectComma();
        control.y = Coordinate();
        ExpectComma();
        control.cx = Coordinate();
        ExpectComma();
        control.cy = Coordinate();
        if (SkipComma()) {
            control.exStyle = static_cast<uint32_t>(Number());
            if (extended && SkipComma()) control.helpId = static_cast<uint32_t>(Number());
        }
        return control;
    }

    std::vector<Token>& t_;
    // Index of the next unread token, shared by reference with each Expression that Expr creates.
    size_t p_ = 0;
    Model& model_;
};

}  // namespace

// Preprocesses the whole source before the first statement is parsed, so a preprocessing error
// near the end is reported ahead of a statement error near the start. On failure `model` may
// already hold part of the result and should not be used as if complete. Exceptions other than
// Failure pass through to the caller.
bool ParseRc(const std::string& text, const std::string& fileName, const SourceReader& reader, Model& model,
             std::string& error) {
    try {
        // Must stay alive until the parser is done, because the parser works on its token list and
        // the tokens point to its file names.
        Preprocessor preprocessor(reader, model);
        preprocessor.Run(text, fileName);
        Parser parser(preprocessor.Tokens(), model);
        parser.Run();
        return true;
    } catch (const Failure& failure) {
        error = failure.message;
        return false;
    }
}

}  // namespace rc
