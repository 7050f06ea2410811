      * Reads lines of the uncompressed form through a copybook written
      * by morvad -cobol (segments.cpy) and shows chosen fields, one a
      * line: the line number, the field's name, its value in brackets.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. USER-READER.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT SEGMENTS ASSIGN TO "lines.txt"
               ORGANIZATION IS LINE SEQUENTIAL.
       DATA DIVISION.
       FILE SECTION.
       FD SEGMENTS.
           COPY "segments.cpy".
       WORKING-STORAGE SECTION.
       01 LINE-NO PIC 9(4) VALUE 0.
       01 DONE PIC X VALUE "N".
       PROCEDURE DIVISION.
           OPEN INPUT SEGMENTS
           PERFORM UNTIL DONE = "Y"
               READ SEGMENTS
                   AT END MOVE "Y" TO DONE
                   NOT AT END PERFORM SHOW-LINE
               END-READ
           END-PERFORM
           CLOSE SEGMENTS
           STOP RUN.
       SHOW-LINE.
           ADD 1 TO LINE-NO
           IF ZZQ-TAG = "ZZQ"
               DISPLAY LINE-NO " ZZQ-E01-C01 [" ZZQ-E01-C01 "]"
               DISPLAY LINE-NO " ZZQ-E02-C01 [" ZZQ-E02-C01 "]"
               DISPLAY LINE-NO " ZZQ-E02-C02 [" ZZQ-E02-C02 "]"
               DISPLAY LINE-NO " ZZQ-E03-C01 [" ZZQ-E03-C01 "]"
           END-IF.
