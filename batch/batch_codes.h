// The four codes that name a batch parameter (object, parameter, sub-parameter, sub-sub-parameter)
// and the keywords that stand for them in settings files. Codes are stored in files by keyword
// only; -1 ("nihil") means no choice at a level.
#pragma once

#include <string>
#include <string_view>

// A buffer of this size holds every keyword the writer gives, with its terminator.
inline constexpr int BATCH_KEYWORD_BUFFER = 40;

// Level-2 codes of the two absorption models, whose parameters take the level-4 codes 301-305.
inline constexpr int BP2_ABSORPTION_MODEL_A = 15;
inline constexpr int BP2_ABSORPTION_MODEL_B = 16;

// Writes the keyword of `code` at `level` (1 to 4) into `buffer`, which holds at least
// BATCH_KEYWORD_BUFFER characters; -1 gives "nihil", a code without a keyword the text
// "invalid BP<level>_constant (should not occur)". For any other level the buffer is left as it
// was. Nothing is written past BATCH_KEYWORD_BUFFER characters.
void BP_constantToBatchKeyWord(int code, int level, char* buffer);
// The same keyword as a string; empty for a level outside 1 to 4.
std::string BP_constantToBatchKeyWord(int code, int level);

// The code of the longest keyword of `level` with which `text` begins (letters compared without
// regard to case, whatever follows the keyword ignored); -1 when none does, for an empty text and
// for a level outside 1 to 4. Nothing is skipped: a leading blank matches no keyword. The
// parameters of an absorption model come back as 201-205 (see AbsorptionModelLevel4).
int BatchKeyWordToBP_constant(std::string_view text, int level);
int BatchKeyWordToBP_constant(const char* text, int level);

// The level-4 code that a row with level-2 code `bp2` means by `bp4`: the model parameters
// 201-205 read from a file become the absorption-model parameters 301-305 under the absorption
// models A and B; every other combination is returned unchanged.
int AbsorptionModelLevel4(int bp2, int bp4);
