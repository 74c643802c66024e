// Printing: reports and the print options dialog.
