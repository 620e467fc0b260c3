#pragma once

// The addresses the Web menu opens and the names of the help files in the
// program folder. They are kept in this one place so that a move of the
// web site changes one line.
namespace WebLinks {

constexpr const char kProductSite[] = "https://www.corvane.com/tovrin/";
constexpr const char kTwitterPage[] = "https://twitter.com/corvanetovrin";
constexpr const char kFacebookPage[] = "https://www.facebook.com/corvanetovrin";

// Russian has a help file of its own; every other language reads English.
constexpr const char kRussianHelpFile[] = "Corvane Tovrin ru.chm";
constexpr const char kEnglishHelpFile[] = "Corvane Tovrin en.chm";

} // namespace WebLinks
