// Controls of the I-V panel that the I-V sweep and the I-V parameters use.
#pragma once

// The action panel's option that ends an I-V sweep once the current has changed sign.
