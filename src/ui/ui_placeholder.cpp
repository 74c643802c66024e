// Windows of Tallomo.
