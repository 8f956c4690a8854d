// VTK's legacy readers are not safe on every malformed file: a cell list
// whose counts disagree with its size, or a file that ends inside a cell
// list, makes them read past their buffers or through the stream they have
// just closed. So a file is read first in a child process, whose death
// costs nothing; the filter reads only a file that the child read to the
// end.
#pragma once

class vtkAlgorithm;

// Runs `reader` (set up, not yet updated) in a child process. True when the
// child's read came to its end, whatever VTK made of the file; false when
// the child died on it, or no child could be made (the caller writes the
// error line).
bool vtk_read_survives(vtkAlgorithm& reader);
