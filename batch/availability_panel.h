// The refresh of the batch digests from the batch panel and its definition-file list.
#pragma once

// Reads the definition-file switch and the number of files of the batch panel and the paths of
// the definition-file list, and refreshes the digests with SetShortCellInfoFor.
void SetShortCellInfoForBatch();
