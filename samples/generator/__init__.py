"""Generator of the sample exports and their job files (see make_samples.py)."""
