// Reads resource scripts the way the C preprocessor in front of a resource compiler
// does: comments, #define, #undef, #include, #if/#ifdef/#ifndef/#elif/#else/#endif, and
// expands object-like macros. Headers (.h) contribute only their directives.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/rc/model.h"

namespace tqrc {

enum class Tok { Number, String, Ident, Punct, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;        // identifier, punctuator, or string bytes in Windows-1252
    std::int64_t value = 0;  // numbers
    bool is_long = false;    // number written with an L suffix
    bool wide = false;       // L"..." string
    Location where;
};

class Preprocessor {
public:
    explicit Preprocessor(std::vector<std::string> include_dirs);

    // Appends the tokens of a script (and of what it includes) to tokens().
    void AddScript(const std::string& path);

    const std::vector<Token>& tokens() const { return tokens_; }
    // Every file read, for the build's dependency list.
    const std::set<std::string>& files_read() const { return files_read_; }
    const std::vector<std::string>& include_dirs() const { return include_dirs_; }

private:
    struct Macro {
        bool function_like = false;
        std::vector<Token> body;
        Location where;
    };
    struct Conditional {
        bool active;         // this branch is being read
        bool taken;          // some branch of this #if was taken
        bool parent_active;  // the enclosing code is being read
        bool seen_else;
        Location where;
    };

    void ProcessFile(const std::string& path, int depth);
    void Directive(std::string_view text, const Location& where, const std::string& dir, int depth,
                   std::vector<Conditional>& conds);
    bool Active(const std::vector<Conditional>& conds) const { return conds.empty() || conds.back().active; }
    void Expand(const Token& ident, std::set<std::string>& expanding, std::vector<Token>& out);
    std::int64_t EvaluateCondition(const std::vector<Token>& raw, const Location& where);
    std::string FindInclude(const std::string& name, bool quoted, const std::string& dir) const;

    std::vector<std::string> include_dirs_;
    std::map<std::string, Macro> macros_;
    std::vector<Token> tokens_;
    std::set<std::string> files_read_;
};

// Lexes one token of text at pos (skipping blanks and comments on the same logical
// line); Tok::End at the end of text. Errors are thrown as CompileError.
Token LexToken(std::string_view text, std::size_t& pos, Location& where);

// Reads a whole file; throws CompileError (at `from`) when it cannot.
std::string ReadWholeFile(const std::string& path, const Location& from);

[[noreturn]] void Fail(const Location& where, const std::string& message);

}  // namespace tqrc
