// Controls of the I-V panel that the I-V sweep and the I-V parameters use.
#pragma once
