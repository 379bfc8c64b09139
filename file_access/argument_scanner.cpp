#include "argument_scanner.h"

#include <getopt.h>

namespace {

// What getopt_long returns for the long form of option k; a short form
// returns its letter.
constexpr int kLongForm = 256;
// What it returns for an operand, in the order given ("-" leads its list of
// letters), so that no setting of the environment (POSIXLY_CORRECT) changes
// where operands may stand.
constexpr int kOperand = 1;

std::string longForm(const ProgramOption& option) { return std::string("--") + option.name; }

std::string needsValue(const std::string& form, const ProgramOption& option) {
  return "option '" + form + "' needs a value (" + option.value + ")";
}

// What is wrong, from what getopt_long tells of it: the option it stopped
// at (optopt: a letter, a long form, or 0 for a long option it does not
// know, which is then the word before optind).
std::string wrongOption(const std::vector<ProgramOption>& options, int stoppedAt, const std::string& word) {
  if (stoppedAt >= kLongForm) {
    const ProgramOption& option = options[size_t(stoppedAt - kLongForm)];
    return option.value ? needsValue(longForm(option), option) : "option '" + longForm(option) + "' takes no value";
  }
  if (stoppedAt > 0) {
    for (const ProgramOption& option : options)
      if (option.letter == stoppedAt && option.value) return needsValue(std::string("-") + option.letter, option);
    return "unknown option '-" + std::string(1, char(stoppedAt)) + "'";
  }
  const std::string name = word.compare(0, 2, "--") == 0 ? word.substr(2, word.find('=') - 2) : std::string();
  std::string candidates;
  size_t count = 0;
  for (const ProgramOption& option : options) {
    if (name.empty() || std::string(option.name).compare(0, name.size(), name) != 0) continue;
    candidates += (count++ ? ", " : "") + longForm(option);
  }
  if (count > 1) return "option '--" + name + "' is ambiguous: " + candidates;
  return "unknown option '" + word + "'";
}

}  // namespace

ScannedArguments scanArguments(const std::vector<std::string>& arguments, const std::vector<ProgramOption>& options) {
  std::vector<ProgramOption> all = options;
  const size_t help = all.size(), version = help + 1;
  all.push_back({"help", 'h', nullptr});
  all.push_back({"version", 0, nullptr});

  // "-": operands in order; ":": a missing value is told apart, and nothing
  // is printed (opterr), as the wording is the programs' own.
  std::string letters = "-:";
  std::vector<option> longOptions;
  for (size_t k = 0; k < all.size(); ++k) {
    if (all[k].letter) {
      letters += all[k].letter;
      if (all[k].value) letters += ':';
    }
    longOptions.push_back({all[k].name, all[k].value ? required_argument : no_argument, nullptr, kLongForm + int(k)});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // getopt_long takes a C program's argv: the name first, a null last.
  std::vector<std::string> words = {"program"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);
  const int argc = int(words.size());

  ScannedArguments scanned;
  optind = 0;  // a scan from the start, on glibc and MinGW-w64 alike
  opterr = 0;
  int found;
  while ((found = getopt_long(argc, argv.data(), letters.c_str(), longOptions.data(), nullptr)) != -1) {
    if (found == kOperand) {
      scanned.operands.push_back(optarg);
      continue;
    }
    if (found == '?' || found == ':') {
      scanned.outcome = ScannedArguments::Outcome::Usage;
      scanned.error = wrongOption(all, optopt, optind > 0 && optind <= argc ? words[size_t(optind - 1)] : "");
      return scanned;
    }
    size_t k = found >= kLongForm ? size_t(found - kLongForm) : 0;
    if (found < kLongForm)
      while (all[k].letter != found) ++k;
    if (k == help || k == version) {
      scanned.outcome = k == help ? ScannedArguments::Outcome::Help : ScannedArguments::Outcome::Version;
      return scanned;
    }
    scanned.options.push_back({k, optarg ? optarg : ""});
  }
  // What follows "--".
  for (int i = optind; i < argc; ++i) scanned.operands.push_back(words[size_t(i)]);
  return scanned;
}

std::string usageErrorText(const std::string& program, const std::string& usage, const std::string& error) {
  return program + ": " + error + "\n" + usage + "Try '" + program + " --help' for more information.\n";
}
